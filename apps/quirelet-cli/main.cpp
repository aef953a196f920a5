#include "cli.hpp"

int main(int argc, char** argv) {
  return quirelet::cli::cli_main(argc, argv);
}
