#pragma once
// Lambdas gathered into one visitor for std::visit.
namespace quirelet::engine {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};

}  // namespace quirelet::engine
