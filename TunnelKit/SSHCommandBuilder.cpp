/*
 * Turns a tunnel and the builder's settings into the words ssh is run with and a shell-quoted
 * command line the user can copy. SSHCommandBuilder::invocation makes a fresh SSHInvocationCache,
 * whose invocation validates first and, only for a tunnel that passes, has invocationWords build
 * both word lists from tunnelWords and usersConfigurationChoice. The shown list is quoted word by
 * word through ShellQuoting::quote, with one Memo per position. endpointArgument and
 * forwardArguments spell the forwards and decide which side gets "~" expanded.
 */
#include "TunnelKit/SSHCommandBuilder.h"

#include "TunnelKit/SSHOption.h"
#include "TunnelKit/Text.h"

#include <algorithm>

namespace tunnelkit {

namespace ShellQuoting {

const std::set<char32_t>& shellSafeCharacters() {
    // Built once, on the first call; a function-local static is initialised exactly once even when
    // several threads call at the same time.
    static const std::set<char32_t> safe = [] {
        std::set<char32_t> characters;
        for (char32_t c = U'a'; c <= U'z'; ++c) {
            characters.insert(c);
        }
        for (char32_t c = U'A'; c <= U'Z'; ++c) {
            characters.insert(c);
        }
        for (char32_t c = U'0'; c <= U'9'; ++c) {
            characters.insert(c);
        }
        for (char32_t c : std::u32string_view(U"_@%+=:,./-")) {
            characters.insert(c);
        }
        return characters;
    }();
    return safe;
}

// An empty word is quoted because, left bare, a shell would drop it and ssh would get one argument
// fewer.
bool needsQuoting(std::string_view word) {
    if (word.empty()) {
        return true;
    }
    // Every safe character is ASCII, and an ASCII byte always decodes as itself: any other byte
    // belongs to a character that is not safe, or to an ill-formed sequence, read as U+FFFD.
    static const auto safeBytes = [] {
        // Indexed by byte value; every safe character is below 128, so each index written is in
        // range.
        std::array<bool, 256> safe{};
        for (char32_t c : shellSafeCharacters()) {
            safe[c] = true;
        }
        return safe;
    }();
    // A byte scan, not a decode: for "a b" the 0x20 byte is not marked safe, so the word needs
    // quoting.
    return std::ranges::any_of(word, [](char c) { return !safeBytes[static_cast<uint8_t>(c)]; });
}

std::string quote(std::string_view word) {
    if (!needsQuoting(word)) {
        return std::string(word);
    }
    std::string quoted;
    // Only a lower bound: each embedded single quote adds three more bytes.
    quoted.reserve(word.size() + 2);
    quoted += '\'';
    size_t start = 0;
    // Each single quote ends the quoted run, adds an escaped quote and reopens it: "it's" gives
    // 'it' then \' then 's, read by a shell as one word.
    for (auto mark = word.find('\''); mark != std::string_view::npos; mark = word.find('\'', start)) {
        quoted.append(word, start, mark - start);
        quoted += "'\\''";
        start = mark + 1;
    }
    quoted.append(word, start);
    quoted += '\'';
    return quoted;
}

} // namespace ShellQuoting

// With home "/Users/u", "~/keys/id" becomes "/Users/u/keys/id": substr(1) keeps the slash after
// the tilde.
std::string homeExpanded(std::string_view path, const std::string& homeDirectory) {
    if (path == "~") {
        return homeDirectory;
    }
    if (text::startsWith(path, "~/")) {
        return homeDirectory + std::string(path.substr(1));
    }
    return std::string(path);
}

namespace {

void appendOption(std::vector<std::string>& words, std::string setting) {
    words.emplace_back("-o");
    words.push_back(std::move(setting));
}

void appendFixedOptions(std::vector<std::string>& words) {
    // Nine settings become eighteen words, each setting after its own "-o".
    for (auto setting : SSHCommandBuilder::fixedOptions) {
        appendOption(words, std::string(setting));
    }
}

// The set must hold lowercased names, as tunnelWords builds it, so the match ignores case.
bool hasOptionNamed(const std::set<std::string>& lowercasedNames, std::string_view name) {
    return lowercasedNames.contains(text::lowercased(name));
}

} // namespace

SSHCommandBuilder::SSHCommandBuilder(std::string executable, bool usesConfigFiles, std::string homeDirectory)
    : executable(std::move(executable)), usesConfigFiles(usesConfigFiles),
      homeDirectory(std::move(homeDirectory)) {}

// text::split keeps empty pieces, so " a , ,b" yields "a", "", "b" after trimming and gives "a,b";
// an all-blank input gives the empty string.
std::string SSHCommandBuilder::normalizedJumpHosts(std::string_view jumpHosts) {
    std::string joined;
    for (const auto& entry : text::split(jumpHosts, ',')) {
        auto host = text::trimBlanks(entry);
        if (host.empty()) {
            continue;
        }
        if (!joined.empty()) {
            joined += ',';
        }
        joined += host;
    }
    return joined;
}

// With host "::1" and port 22 the result is "[::1]:22", so the address's own colons are not taken
// as separators; "db" gives "db:22", and an empty host gives just "22".
std::string SSHCommandBuilder::endpointArgument(const Endpoint& endpoint, bool expandingTilde) const {
    if (const auto* socket = endpoint.asSocket()) {
        return expandingTilde ? homeExpanded(socket->path, homeDirectory) : socket->path;
    }
    // An endpoint that is not a socket is read as TCP.
    const auto& tcp = *endpoint.asTcp();
    const auto port = std::to_string(tcp.port);
    if (tcp.host.empty()) {
        return port;
    }
    if (tcp.host.find(':') != std::string::npos && !text::startsWith(tcp.host, "[")) {
        return "[" + tcp.host + "]:" + port;
    }
    return tcp.host + ":" + port;
}

// For a local forward listening on socket "~/s" with target "db:5432", the result is "-L" and
// "/home/u/s:db:5432": only the listening side is expanded. For a remote forward it is the other
// way round.
std::vector<std::string> SSHCommandBuilder::forwardArguments(const Forward& forward) const {
    // The side that lies on this computer gets home expansion; the server's side is passed as typed.
    const auto pair = [&](bool listenIsLocal) {
        auto words = endpointArgument(forward.listen, listenIsLocal);
        if (forward.target) {
            words += ":" + endpointArgument(*forward.target, !listenIsLocal);
        }
        return words;
    };
    switch (forward.kind) {
    case Forward::Kind::local:
        return {"-L", pair(true)};
    case Forward::Kind::remote:
        return {"-R", pair(false)};
    case Forward::Kind::dynamic:
        return {"-D", endpointArgument(forward.listen, true)};
    case Forward::Kind::remoteDynamic:
        return {"-R", endpointArgument(forward.listen, false)};
    }
    // Reached only for a kind value outside the enumerators.
    return {};
}

namespace {

// The words after the configuration choice, shared by the arguments and the display command.
std::vector<std::string> tunnelWords(const SSHCommandBuilder& builder, const Tunnel& tunnel) {
    // Word order: the two defaults, port, user, identity, certificate, jump hosts, the tunnel's
    // own options, forwards, then the host. A default is left out when the tunnel names that
    // option itself in any case mix, so only the tunnel's value is passed.
    std::vector<std::string> words;
    std::set<std::string> ownOptions;
    for (const auto& option : tunnel.options) {
        ownOptions.insert(text::lowercased(option.name));
    }
    if (!hasOptionNamed(ownOptions, "ServerAliveInterval")) {
        appendOption(words, "ServerAliveInterval=" + std::to_string(SSHCommandBuilder::keepAliveInterval));
    }
    if (!hasOptionNamed(ownOptions, "ConnectTimeout")) {
        appendOption(words, "ConnectTimeout=" + std::to_string(SSHCommandBuilder::connectTimeout));
    }
    if (tunnel.port) {
        words.insert(words.end(), {"-p", std::to_string(*tunnel.port)});
    }
    if (!tunnel.user.empty()) {
        words.insert(words.end(), {"-l", tunnel.user});
    }
    if (tunnel.identityFile) {
        words.insert(words.end(), {"-i", homeExpanded(*tunnel.identityFile, builder.homeDirectory)});
    }
    if (tunnel.certificateFile) {
        // The path travels in double quotes inside a single "-o" word; validation rejects paths
        // holding a double quote or backslash, which would break that quoting.
        appendOption(words, "CertificateFile=\"" +
                                homeExpanded(*tunnel.certificateFile, builder.homeDirectory) + "\"");
    }
    if (auto jumps = SSHCommandBuilder::normalizedJumpHosts(tunnel.jumpHosts); !jumps.empty()) {
        words.insert(words.end(), {"-J", std::move(jumps)});
    }
    for (const auto& option : tunnel.options) {
        const auto* known = SSHOptionCatalog::option(option.name);
        // A known option is written with the catalog's spelling of its name, and the value trimmed
        // as validation checked it.
        appendOption(words, (known ? known->name : option.name) + "=" + text::trimBlanks(option.value));
    }
    for (const auto& forward : tunnel.enabledForwards()) {
        auto pair = builder.forwardArguments(forward);
        words.insert(words.end(), pair.begin(), pair.end());
    }
    // The destination comes after every option word.
    words.push_back(tunnel.host);
    return words;
}

// An explicit configFile wins; otherwise no words lets ssh read its usual files, and "-F
// /dev/null" makes it read none.
std::vector<std::string> usersConfigurationChoice(const SSHCommandBuilder& builder) {
    if (builder.configFile) {
        return {"-F", *builder.configFile};
    }
    if (builder.usesConfigFiles) {
        return {};
    }
    return {"-F", "/dev/null"};
}

struct InvocationWords {
    std::vector<std::string> arguments;
    std::vector<std::string> shown;
};

// The words ssh is given for a valid tunnel, and those the user is shown.
InvocationWords invocationWords(const SSHCommandBuilder& builder, const Tunnel& tunnel) {
    const auto common = tunnelWords(builder, tunnel);
    const auto choice = usersConfigurationChoice(builder);

    // The arguments start with "-N" and the debug level; the shown words start with the executable
    // and "-N".
    InvocationWords words{{"-N", "-o", "LogLevel=DEBUG1"}, {builder.executable, "-N"}};
    auto& arguments = words.arguments;
    appendFixedOptions(arguments);
    // The wrapper replaces the user's configuration choice in the arguments only; the shown words
    // keep the choice.
    if (builder.wrapperURL) {
        arguments.insert(arguments.end(), {"-F", *builder.wrapperURL});
    } else {
        arguments.insert(arguments.end(), choice.begin(), choice.end());
    }
    arguments.insert(arguments.end(), common.begin(), common.end());

    // What the user copies runs on its own: it names the user's configuration, not the wrapper,
    // and leaves out the debug level that only the connection's log parser needs.
    auto& shown = words.shown;
    appendFixedOptions(shown);
    shown.insert(shown.end(), choice.begin(), choice.end());
    shown.insert(shown.end(), common.begin(), common.end());
    return words;
}

} // namespace

// A fresh cache remembers nothing, so each call validates and quotes every field and word anew.
Result<SSHInvocation, SSHCommandError> SSHCommandBuilder::invocation(const Tunnel& tunnel) const {
    SSHInvocationCache cache;
    return cache.invocation(*this, tunnel);
}

const Result<SSHInvocation, SSHCommandError>& SSHInvocationCache::invocation(const SSHCommandBuilder& builder,
                                                                             const Tunnel& tunnel) {
    // Validation runs through this cache's memos, so unchanged fields are not checked again.
    if (auto valid = validate(tunnel); !valid) {
        invocation_ = Failure(valid.error());
    } else {
        auto words = invocationWords(builder, tunnel);
        invocation_ =
            SSHInvocation{builder.executable, std::move(words.arguments), joinedQuoted(words.shown)};
    }
    // The reference stays valid until the next call on this cache overwrites invocation_.
    return invocation_;
}

std::string SSHInvocationCache::joinedQuoted(const std::vector<std::string>& words) {
    // Resizing keeps the memos below the new size: with previous words "ssh", "-N", "a b" and now
    // "ssh", "-N", "a c", the first two reuse their quoted form and only the third is quoted
    // again.
    quotedWords_.resize(words.size());
    std::string line;
    for (size_t index = 0; index < words.size(); ++index) {
        if (!line.empty()) {
            line += ' ';
        }
        line += quotedWords_[index](words[index], ShellQuoting::quote);
    }
    return line;
}

} // namespace tunnelkit
