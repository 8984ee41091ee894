#pragma once

#include <optional>
#include <utility>

namespace tunnelkit {

// The last input a computation was given and what it made of it. Asked again with an equal input,
// it gives back what it made without making it again; the comparison costs what `==` costs.
template <class Input, class Output> class Memo {
  public:
    template <class Make> const Output& operator()(const Input& input, Make&& make) {
        if (!last_ || last_->first != input) {
            last_.emplace(input, std::forward<Make>(make)(input));
        }
        return last_->second;
    }
    // Takes `output` as what the computation makes of `input`.
    void remember(Input input, Output output) { last_.emplace(std::move(input), std::move(output)); }

  private:
    std::optional<std::pair<Input, Output>> last_;
};

} // namespace tunnelkit
