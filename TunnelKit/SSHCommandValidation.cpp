/*
 * Checks a tunnel against the rules its ssh command needs and reports the first one broken, and
 * prints error cases as text. SSHInvocationCache::validate runs the checks in a fixed order: host,
 * user, port, jump hosts, identity file, certificate file, enabled forwards, then options. Each
 * check except the port goes through a Memo keyed on its field, so an unchanged field reuses its
 * earlier answer. SSHCommandBuilder::validate runs the same checks with a fresh cache. Forwards
 * are checked through forwardProblem and endpointProblem; options through SSHOptionCatalog for
 * their names, ownership, kind and repeatability.
 */
#include "TunnelKit/SSHCommandBuilder.h"
#include "TunnelKit/SSHOption.h"
#include "TunnelKit/Text.h"

#include <charconv>
#include <cstdint>

namespace tunnelkit {

using ForwardProblem = SSHCommandError::ForwardProblem;
using OptionProblem = SSHCommandError::OptionProblem;

// SSHCommandError::kind casts the variant's index to Case, so the alternatives and the Case
// enumerators must match one for one.
static_assert(std::variant_size_v<decltype(SSHCommandError::value)> == 8,
              "one alternative per SSHCommandError::Case");

namespace {

// 0 and 65536 are rejected.
bool isPortInRange(int port) {
    return port >= 1 && port <= 65535;
}

// An optional sign, then at least one digit, within a signed 64-bit integer.
bool isDecimalInteger(std::string_view value) {
    // "+12" parses as "12"; "-5" keeps its sign; "+" alone, "12a" and "9223372036854775808" (out
    // of range, so from_chars reports an error) are all rejected.
    std::string_view digits = value;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return false;
    }
    // std::from_chars accepts a leading "-" but not "+", so only a plus sign is dropped before
    // parsing.
    const auto number = value.front() == '+' ? digits : value;
    int64_t parsed = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), parsed);
    return error == std::errc() && end == number.data() + number.size();
}

// An absent file is fine; a present one is rejected only for control characters.
std::optional<SSHCommandError> identityFileProblem(const std::optional<std::string>& path) {
    if (path && containsControlCharacters(*path)) {
        return SSHCommandError::invalidFile(*path);
    }
    return std::nullopt;
}

std::optional<SSHCommandError> certificateFileProblem(const std::optional<std::string>& path) {
    if (!path) {
        return std::nullopt;
    }
    // The certificate travels inside double quotes in one "-o" word, where ssh reads a backslash
    // as an escape: a path ending in one would leave the quote open.
    if (containsControlCharacters(*path) || path->find_first_of("\"\\") != std::string::npos) {
        return SSHCommandError::invalidFile(*path);
    }
    return std::nullopt;
}

// A field-owned option gives setByField, an app-owned one gives setByApp, and a user-owned one
// passes.
std::optional<OptionProblem> ownershipProblem(SSHOption::Ownership ownership) {
    switch (ownership) {
    case SSHOption::Ownership::field:
        return OptionProblem::setByField;
    case SSHOption::Ownership::app:
        return OptionProblem::setByApp;
    case SSHOption::Ownership::user:
        break;
    }
    return std::nullopt;
}

// The value is checked trimmed, the same trim tunnelWords applies when writing it: "  " gives
// emptyValue, and "30 " passes as an integer.
std::optional<OptionProblem> valueProblem(const SSHOption& option, std::string_view typedValue) {
    const auto value = text::trimBlanks(typedValue);
    if (value.empty()) {
        return OptionProblem::emptyValue;
    }
    if (containsControlCharacters(value)) {
        return OptionProblem::invalidCharacters;
    }
    if (std::holds_alternative<SSHOption::Integer>(option.kind) && !isDecimalInteger(value)) {
        return OptionProblem::notAnInteger;
    }
    return std::nullopt;
}

// Per entry: unknown name first, then ownership, then value, then duplicates, stopping at the
// first problem. An unknown entry is reported under the name as typed; a known one under the
// catalog's spelling.
std::optional<SSHCommandError> optionProblem(const std::vector<SSHOptionValue>& options) {
    std::set<std::string> seen;
    for (const auto& typed : options) {
        const auto* option = SSHOptionCatalog::option(typed.name);
        if (!option) {
            return SSHCommandError::invalidOption(typed.name, OptionProblem::unknown);
        }
        auto problem = ownershipProblem(option->ownership);
        if (!problem) {
            problem = valueProblem(*option, typed.value);
        }
        if (!problem) {
            // Names are compared lowercased, so an entry is a duplicate when an earlier one has
            // the same name in any case mix, unless the option is repeatable.
            auto name = text::lowercased(typed.name);
            if (!SSHOptionCatalog::repeatableOptions().contains(name) &&
                !seen.insert(std::move(name)).second) {
                problem = OptionProblem::duplicate;
            }
        }
        if (problem) {
            return SSHCommandError::invalidOption(option->name, *problem);
        }
    }
    return std::nullopt;
}

// An empty host is reported as missing, ahead of the token rules.
std::optional<SSHCommandError> hostProblem(const std::string& host) {
    if (host.empty()) {
        return SSHCommandError::missingHost();
    }
    if (!SSHCommandBuilder::isValidHostToken(host)) {
        return SSHCommandError::invalidHost();
    }
    return std::nullopt;
}

// An empty user passes; tunnelWords then writes no "-l".
std::optional<SSHCommandError> userProblem(const std::string& user) {
    if (!user.empty() && (user.front() == '-' || containsControlCharacters(user))) {
        return SSHCommandError::invalidUser();
    }
    return std::nullopt;
}

// The normalized form is checked, the one written after "-J", as a single token: "a, b" becomes
// "a,b" and passes, while " -x" becomes "-x" and fails.
std::optional<SSHCommandError> jumpHostsProblem(const std::string& jumpHosts) {
    if (const auto jumps = SSHCommandBuilder::normalizedJumpHosts(jumpHosts);
        !jumps.empty() && !SSHCommandBuilder::isValidHostToken(jumps)) {
        return SSHCommandError::invalidJumpHosts();
    }
    return std::nullopt;
}

// Disabled forwards are skipped; the first enabled forward with a problem is reported with its id.
std::optional<SSHCommandError> forwardsProblem(const std::vector<Forward>& forwards) {
    for (const auto& forward : forwards) {
        if (!forward.isEnabled) {
            continue;
        }
        if (auto problem = SSHCommandBuilder::forwardProblem(forward)) {
            return SSHCommandError::invalidForward(forward.id, *problem);
        }
    }
    return std::nullopt;
}

} // namespace

// A U+FFFD read from an ill-formed sequence is in neither category, so bad bytes alone do not
// count.
bool containsControlCharacters(std::string_view text) {
    return text::containsAny(text, text::isControl);
}

bool SSHCommandBuilder::isValidHostToken(std::string_view text) {
    return !text.empty() && text.front() != '-' && !text::containsWhitespaceOrControl(text);
}

// Brackets are stripped only as a pair: "[::1]" is checked as "::1", while "[x" keeps its bracket
// here.
bool isValidHostName(std::string_view text) {
    if (text::startsWith(text, "[") && text::endsWith(text, "]")) {
        text = text.substr(1, text.size() - 2);
    }
    return SSHCommandBuilder::isValidHostToken(text) && text.find('/') == std::string_view::npos;
}

namespace {

// A bracket or a leading "~" in a TCP host would not come back from the endpoint's text: the host
// "::1]" prints as "[::1]]:542", which no longer reads, and "~@" as "~@:6", which reads as a socket.
bool readsBackFromItsText(std::string_view host) {
    return host.find_first_of("[]") == std::string_view::npos && !text::startsWith(host, "~");
}

} // namespace

// Sockets first: the path must begin with "/" or "~/" and hold no ":", which would split the
// forward's word. For TCP the port is checked before the host.
std::optional<ForwardProblem> SSHCommandBuilder::endpointProblem(const Endpoint& endpoint,
                                                                 bool onListenSide) {
    if (const auto* socket = endpoint.asSocket()) {
        const auto& path = socket->path;
        const bool isAnchored = text::startsWith(path, "/") || text::startsWith(path, "~/");
        if (!isAnchored || path.find(':') != std::string::npos || text::containsWhitespaceOrControl(path)) {
            return ForwardProblem::socketPath;
        }
        return std::nullopt;
    }
    const auto& tcp = *endpoint.asTcp();
    if (!isPortInRange(tcp.port)) {
        return ForwardProblem::port;
    }
    // An empty host passes only on the listening side, where endpointArgument writes the port
    // alone; an empty target host is a host problem. A non-empty host must be a valid host name
    // that reads back from its text.
    if (tcp.host.empty() ? !onListenSide : !isValidHostName(tcp.host) || !readsBackFromItsText(tcp.host)) {
        return ForwardProblem::host;
    }
    return std::nullopt;
}

// A forward without a target may not listen on a socket, which is checked before its endpoint.
// Otherwise the listening side comes first, then whether a target exists, then the target checked
// as the non-listening side.
std::optional<ForwardProblem> SSHCommandBuilder::forwardProblem(const Forward& forward) {
    if (!hasTarget(forward.kind)) {
        // A SOCKS proxy listens on a port; what it reaches is chosen per connection.
        if (forward.listen.asSocket()) {
            return ForwardProblem::socketNotAllowed;
        }
        return endpointProblem(forward.listen, true);
    }
    if (auto problem = endpointProblem(forward.listen, true)) {
        return problem;
    }
    if (!forward.target) {
        return ForwardProblem::missingTarget;
    }
    return endpointProblem(*forward.target, false);
}

// A fresh cache, so every field is checked.
Result<void, SSHCommandError> SSHCommandBuilder::validate(const Tunnel& tunnel) {
    return SSHInvocationCache().validate(tunnel);
}

// Memo compares each whole field with ==, so editing any forward, enabled or not, runs
// forwardsProblem again over the whole list.
Result<void, SSHCommandError> SSHInvocationCache::validate(const Tunnel& tunnel) {
    // The first rule broken, in a fixed order.
    const auto first = [&]() -> Problem {
        if (const auto& problem = host_(tunnel.host, hostProblem)) {
            return problem;
        }
        if (const auto& problem = user_(tunnel.user, userProblem)) {
            return problem;
        }
        // The port is compared directly each time rather than through a memo.
        if (tunnel.port && !isPortInRange(*tunnel.port)) {
            return SSHCommandError::invalidPort(*tunnel.port);
        }
        if (const auto& problem = jumpHosts_(tunnel.jumpHosts, jumpHostsProblem)) {
            return problem;
        }
        if (const auto& problem = identityFile_(tunnel.identityFile, identityFileProblem)) {
            return problem;
        }
        if (const auto& problem = certificateFile_(tunnel.certificateFile, certificateFileProblem)) {
            return problem;
        }
        if (const auto& problem = forwards_(tunnel.forwards, forwardsProblem)) {
            return problem;
        }
        return options_(tunnel.options, optionProblem);
    };
    if (auto problem = first()) {
        return Failure(std::move(*problem));
    }
    return {};
}

// The empty string comes back only for a value outside the enumerators.
std::string_view rawValue(SSHCommandError::Case kind) {
    using C = SSHCommandError::Case;
    switch (kind) {
    case C::invalidPort:
        return "invalidPort";
    case C::invalidFile:
        return "invalidFile";
    case C::invalidForward:
        return "invalidForward";
    case C::invalidOption:
        return "invalidOption";
    case C::missingHost:
        return "missingHost";
    case C::invalidHost:
        return "invalidHost";
    case C::invalidUser:
        return "invalidUser";
    case C::invalidJumpHosts:
        return "invalidJumpHosts";
    }
    return "";
}

std::string_view rawValue(ForwardProblem problem) {
    switch (problem) {
    case ForwardProblem::port:
        return "port";
    case ForwardProblem::host:
        return "host";
    case ForwardProblem::socketPath:
        return "socketPath";
    case ForwardProblem::missingTarget:
        return "missingTarget";
    case ForwardProblem::socketNotAllowed:
        return "socketNotAllowed";
    }
    return "";
}

std::string_view rawValue(OptionProblem problem) {
    switch (problem) {
    case OptionProblem::unknown:
        return "unknown";
    case OptionProblem::setByApp:
        return "setByApp";
    case OptionProblem::setByField:
        return "setByField";
    case OptionProblem::emptyValue:
        return "emptyValue";
    case OptionProblem::invalidCharacters:
        return "invalidCharacters";
    case OptionProblem::notAnInteger:
        return "notAnInteger";
    case OptionProblem::duplicate:
        return "duplicate";
    }
    return "";
}

// Cases without a payload print only their name, as "missingHost"; a bad port prints as
// "invalidPort(70000)".
std::string describe(const SSHCommandError& error) {
    std::string text(rawValue(error.kind()));
    if (const auto* port = error.as<SSHCommandError::InvalidPort>()) {
        text += "(" + std::to_string(port->port) + ")";
    } else if (const auto* file = error.as<SSHCommandError::InvalidFile>()) {
        text += "(" + file->path + ")";
    } else if (const auto* forward = error.as<SSHCommandError::InvalidForward>()) {
        text += "(" + forward->id.toString() + ", " + std::string(rawValue(forward->problem)) + ")";
    } else if (const auto* option = error.as<SSHCommandError::InvalidOption>()) {
        text += "(" + option->name + ", " + std::string(rawValue(option->problem)) + ")";
    }
    return text;
}

} // namespace tunnelkit
