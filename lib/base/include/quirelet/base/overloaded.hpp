#pragma once
// Lambdas gathered into one visitor for std::visit.
namespace quirelet::base {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

}  // namespace quirelet::base
