/*
 * Passes the arguments after the program name to gui_main and returns its result as the exit
 * status.
 */
#include <string>
#include <vector>

#include "gui_main.hpp"

int main(int argc, char** argv) {
  return quirelet::gui::gui_main(std::vector<std::string>(argv + 1, argv + argc));
}
