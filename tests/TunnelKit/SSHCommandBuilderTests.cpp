/*
 * Tests that SSHCommandBuilder turns a Tunnel into an ssh invocation, made of an executable, an
 * argument list and a display command meant for a shell. The helpers make a builder whose home is
 * "/home/me" and a tunnel that has only a host. Most tests compare whole argument lists assembled
 * from shared pieces in a fixed order: the three-word head "-N -o LogLevel=DEBUG1", the fixed
 * options, any "-F" choice, the default keep-alive and timeout, the tunnel's own fields and
 * options, its forwards, and the host last. Other tests check that SSHInvocationCache matches
 * fresh builds, and that the display command reads back through a real shell. The last test feeds
 * the arguments to a real ssh -G.
 */
#include "SSHCommandErrorPrinting.h"
#include "TempDir.h"
#include "TunnelKit/FileIO.h"
#include "TunnelKit/SSHCommandBuilder.h"
#include "TunnelKit/Text.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tunnelkit;

namespace {

using Words = std::vector<std::string>;

// Nine "-o" pairs (18 words) that every expected list carries straight after the head, in both the
// arguments and the display command.
const Words fixedWords{
    "-o", "ExitOnForwardFailure=yes", "-o", "ControlMaster=no",           "-o", "ControlPath=none",
    "-o", "ControlPersist=no",        "-o", "ForkAfterAuthentication=no", "-o", "BatchMode=no",
    "-o", "ClearAllForwardings=no",   "-o", "RemoteCommand=none",         "-o", "RequestTTY=no"};
// The tunnel can replace either of these with its own option of the same name (see
// TunnelsOwnKeepAliveAndTimeoutReplaceTheDefaults); any default that is left keeps its place in
// front of the tunnel's options.
const Words defaultWords{"-o", "ServerAliveInterval=30", "-o", "ConnectTimeout=15"};

// Flattens the parts in the order given, so an expected list reads in the same order as the built
// one.
Words concat(std::initializer_list<Words> parts) {
    Words all;
    for (const auto& part : parts) {
        all.insert(all.end(), part.begin(), part.end());
    }
    return all;
}

// Joins with single spaces and no leading space, so an empty list gives "". It does no quoting, so
// it only builds expected display commands from words that need none.
std::string joined(const Words& words) {
    std::string line;
    for (const auto& word : words) {
        line += (line.empty() ? "" : " ") + word;
    }
    return line;
}

// "/home/me" is what a leading "~" becomes in every expected word below.
SSHCommandBuilder builder(bool usesConfigFiles = true) {
    return SSHCommandBuilder(SSHCommandBuilder::defaultExecutable, usesConfigFiles, "/home/me");
}

Tunnel tunnelTo(std::string host) {
    Tunnel tunnel = Tunnel::created();
    tunnel.host = std::move(host);
    return tunnel;
}

// A failed build is recorded as a test failure with its error printed, and an empty SSHInvocation
// is returned so that the caller's comparisons also fail instead of reading a missing value.
SSHInvocation invocationOf(const SSHCommandBuilder& b, const Tunnel& tunnel) {
    auto built = b.invocation(tunnel);
    EXPECT_TRUE(built) << describe(built.error());
    return built.value_or(SSHInvocation{});
}

// Every forward made here is enabled; a test turns one off by setting isEnabled afterwards.
Forward forward(Forward::Kind kind, Endpoint listen, std::optional<Endpoint> target = std::nullopt) {
    return Forward{Uuid::random(), kind, true, std::move(listen), std::move(target), ""};
}

// The words between the fixed options and the host, for one tunnel under the default builder.
Words wordsAfterDefaults(const Tunnel& tunnel) {
    const auto arguments = invocationOf(builder(), tunnel).arguments;
    // 3 head words + 18 fixed + 4 default = 25. This count holds only because the default builder
    // adds no "-F" words. With a bare tunnel the 26 words give head 25 and leave an empty slice;
    // any list shorter than head plus the host gives {}.
    const auto head = 3 + fixedWords.size() + defaultWords.size();
    if (arguments.size() < head + 1) {
        return {};
    }
    return Words(arguments.begin() + static_cast<long>(head), arguments.end() - 1);
}

} // namespace

// 3 head + 18 fixed + 4 default + 1 host = 26. The display command starts with the executable and
// leaves out the "-o LogLevel=DEBUG1" pair.
TEST(SSHInvocation, MinimalTunnelGivesTwentySixWords) {
    const auto invocation = invocationOf(builder(), tunnelTo("bastion"));
    EXPECT_EQ(invocation.executable, "/usr/bin/ssh");
    EXPECT_EQ(invocation.arguments,
              concat({{"-N", "-o", "LogLevel=DEBUG1"}, fixedWords, defaultWords, {"bastion"}}));
    EXPECT_EQ(invocation.arguments.size(), 26u);
    EXPECT_EQ(invocation.displayCommand,
              joined(concat({{"/usr/bin/ssh", "-N"}, fixedWords, defaultWords, {"bastion"}})));
}

// A wrapper URL always puts its "-F" pair into the arguments. The display command shows what a
// user would run without the wrapper: nothing when config files are used, otherwise the builder's
// configFile, or /dev/null when that is unset. Either "-F" pair sits between the fixed and the
// default words.
TEST(SSHInvocation, ConfigurationChoiceAndTheWrapper) {
    const auto tunnel = tunnelTo("bastion");
    const auto expect = [&](const SSHCommandBuilder& b, const Words& argumentChoice,
                            const Words& shownChoice) {
        const auto invocation = invocationOf(b, tunnel);
        EXPECT_EQ(
            invocation.arguments,
            concat({{"-N", "-o", "LogLevel=DEBUG1"}, fixedWords, argumentChoice, defaultWords, {"bastion"}}));
        EXPECT_EQ(
            invocation.displayCommand,
            joined(concat({{"/usr/bin/ssh", "-N"}, fixedWords, shownChoice, defaultWords, {"bastion"}})));
    };
    expect(builder(false), {"-F", "/dev/null"}, {"-F", "/dev/null"});

    auto withFile = builder(false);
    withFile.configFile = "/etc/burrow/ssh.conf";
    expect(withFile, {"-F", "/etc/burrow/ssh.conf"}, {"-F", "/etc/burrow/ssh.conf"});

    auto wrapped = builder(true);
    wrapped.wrapperURL = "/run/user/1000/com.tolvan.burrowlight.ssh_config";
    expect(wrapped, {"-F", "/run/user/1000/com.tolvan.burrowlight.ssh_config"}, {});
    wrapped.usesConfigFiles = false;
    expect(wrapped, {"-F", "/run/user/1000/com.tolvan.burrowlight.ssh_config"}, {"-F", "/dev/null"});
    wrapped.configFile = "/etc/burrow/ssh.conf";
    expect(wrapped, {"-F", "/run/user/1000/com.tolvan.burrowlight.ssh_config"},
           {"-F", "/etc/burrow/ssh.conf"});
}

// The option name matches the default regardless of case, and its value is trimmed (" 60\t" gives
// 60). It is written as "ServerAliveInterval=60" after the remaining default, and the replaced
// default disappears.
TEST(SSHInvocation, TunnelsOwnKeepAliveAndTimeoutReplaceTheDefaults) {
    auto tunnel = tunnelTo("bastion");
    tunnel.options = {{Uuid::random(), "serveraliveinterval", " 60\t"}};
    EXPECT_EQ(invocationOf(builder(), tunnel).arguments,
              concat({{"-N", "-o", "LogLevel=DEBUG1"},
                      fixedWords,
                      {"-o", "ConnectTimeout=15", "-o", "ServerAliveInterval=60", "bastion"}}));

    // The second case replaces the timeout instead. Two tunnel options keep their own order after
    // the keep-alive default.
    tunnel.options = {{Uuid::random(), "CONNECTTIMEOUT", "5"}, {Uuid::random(), "Compression", "yes"}};
    EXPECT_EQ(invocationOf(builder(), tunnel).arguments,
              concat({{"-N", "-o", "LogLevel=DEBUG1"},
                      fixedWords,
                      {"-o", "ServerAliveInterval=30", "-o", "ConnectTimeout=5", "-o", "Compression=yes",
                       "bastion"}}));
}

// Expected order: port, user, key with "~" expanded, certificate as a quoted -o value, normalized
// jump hosts, options with their names in canonical case, enabled forwards in order, and the host.
// The third forward is disabled and so adds nothing.
TEST(SSHInvocation, EveryFieldInItsPlace) {
    auto tunnel = tunnelTo("db.example.org");
    tunnel.port = 2222;
    tunnel.user = "alice";
    tunnel.identityFile = "~/.ssh/id_ed25519";
    tunnel.certificateFile = "/k/c.pub";
    tunnel.jumpHosts = " jump1 , ,jump2:2200 ";
    tunnel.options = {{Uuid::random(), "compression", "yes"}, {Uuid::random(), "SendEnv", "LANG"}};
    tunnel.forwards = {forward(Forward::Kind::local, Endpoint::tcp("", 8080), Endpoint::tcp("localhost", 80)),
                       forward(Forward::Kind::dynamic, Endpoint::tcp("", 1080))};
    tunnel.forwards.push_back(forward(Forward::Kind::remote, Endpoint::tcp("", 9000), Endpoint::tcp("", 1)));
    tunnel.forwards.back().isEnabled = false;

    EXPECT_EQ(invocationOf(builder(), tunnel).arguments,
              concat({{"-N", "-o", "LogLevel=DEBUG1"},
                      fixedWords,
                      defaultWords,
                      {"-p", "2222", "-l", "alice", "-i", "/home/me/.ssh/id_ed25519", "-o",
                       "CertificateFile=\"/k/c.pub\"", "-J", "jump1,jump2:2200", "-o", "Compression=yes",
                       "-o", "SendEnv=LANG", "-L", "8080:localhost:80", "-D", "1080", "db.example.org"}}))
        << "a disabled forward adds nothing";
    // The certificate word contains double quotes, so only it is single-quoted in the display
    // command; every other word here is printed as it is.
    EXPECT_EQ(invocationOf(builder(), tunnel).displayCommand,
              "/usr/bin/ssh -N " + joined(fixedWords) + " " + joined(defaultWords) +
                  " -p 2222 -l alice -i /home/me/.ssh/id_ed25519 -o 'CertificateFile=\"/k/c.pub\"' -J "
                  "jump1,jump2:2200"
                  " -o Compression=yes -o SendEnv=LANG -L 8080:localhost:80 -D 1080 db.example.org");
}

// Only a bare "~" or a leading "~/" becomes the home folder; "~other" and a "~" inside a path are
// kept as written.
TEST(SSHInvocation, HomeExpansionOfKeyAndCertificate) {
    const auto keyWords = [](std::string path) {
        auto tunnel = tunnelTo("bastion");
        tunnel.identityFile = path;
        tunnel.certificateFile = path;
        return wordsAfterDefaults(tunnel);
    };
    EXPECT_EQ(keyWords("~"), (Words{"-i", "/home/me", "-o", "CertificateFile=\"/home/me\""}));
    EXPECT_EQ(keyWords("~/k"), (Words{"-i", "/home/me/k", "-o", "CertificateFile=\"/home/me/k\""}));
    EXPECT_EQ(keyWords("~other/k"), (Words{"-i", "~other/k", "-o", "CertificateFile=\"~other/k\""}));
    EXPECT_EQ(keyWords("k/~/x"), (Words{"-i", "k/~/x", "-o", "CertificateFile=\"k/~/x\""}));
}

// LogLevel is set by the app itself, so a tunnel option naming it is rejected, and the error
// reports the name in canonical case. An empty host gives missingHost.
TEST(SSHInvocation, InvalidTunnelGivesTheValidationError) {
    auto tunnel = tunnelTo("bastion");
    tunnel.options = {{Uuid::random(), "loglevel", "QUIET"}};
    const auto built = builder().invocation(tunnel);
    ASSERT_FALSE(built);
    EXPECT_EQ(built.error(),
              SSHCommandError::invalidOption("LogLevel", SSHCommandError::OptionProblem::setByApp));
    EXPECT_EQ(builder().invocation(tunnelTo("")).error(), SSHCommandError::missingHost());
}

// Name and note do not take part in the invocation, but a forward's listen endpoint does, so
// changing the port from 8080 to 8081 makes the invocations differ.
TEST(SSHInvocation, EqualTunnelsGiveEqualInvocations) {
    auto tunnel = tunnelTo("bastion");
    tunnel.forwards = {forward(Forward::Kind::local, Endpoint::tcp("", 8080), Endpoint::tcp("db", 80))};
    auto renamed = tunnel;
    renamed.name = "another name";
    renamed.note = "notes do not reach ssh";
    EXPECT_EQ(invocationOf(builder(), tunnel), invocationOf(builder(), renamed));
    renamed.forwards.front().listen = Endpoint::tcp("", 8081);
    EXPECT_NE(invocationOf(builder(), tunnel), invocationOf(builder(), renamed));
}

// One cache kept across edits gives at each step what a fresh build gives: no field keeps the
// check or the quoting of a value it no longer has, and a changed builder is followed.
TEST(SSHInvocationCache, FollowsEachEditAndTheBuilder) {
    SSHInvocationCache cache;
    auto tunnel = tunnelTo("db.example.com");
    const auto agrees = [&](const SSHCommandBuilder& b) {
        // Validation and the whole invocation are each compared with what the static validate and
        // a fresh invocation call give, whether the result is an error or a value.
        EXPECT_EQ(cache.validate(tunnel), SSHCommandBuilder::validate(tunnel));
        EXPECT_EQ(cache.invocation(b, tunnel), b.invocation(tunnel));
    };
    const auto sshForward = forward(Forward::Kind::local, Endpoint::tcp("", 8080), Endpoint::tcp("db", 80));
    // Each edit builds on the tunnel left by the previous one, so the cache sees a chain of
    // single-field changes, such as a bad port 70000 followed by 2222.
    const std::vector<std::function<void(Tunnel&)>> edits{
        [](Tunnel& t) { t.host = "db host"; },
        [](Tunnel& t) { t.host = "db.example.com"; },
        [](Tunnel& t) { t.user = "-me"; },
        [](Tunnel& t) { t.user = "me and you"; },
        [](Tunnel& t) { t.port = 70000; },
        [](Tunnel& t) { t.port = 2222; },
        [](Tunnel& t) { t.jumpHosts = "a b"; },
        [](Tunnel& t) { t.jumpHosts = " bastion, "; },
        [](Tunnel& t) { t.identityFile = "~/.ssh/id\n"; },
        [](Tunnel& t) { t.identityFile = "~/.ssh/id db"; },
        [](Tunnel& t) { t.certificateFile = "~/cert\\"; },
        [](Tunnel& t) { t.certificateFile = "~/cert"; },
        [&](Tunnel& t) { t.forwards = {forward(Forward::Kind::local, Endpoint::tcp("", 0), std::nullopt)}; },
        [&](Tunnel& t) { t.forwards = {sshForward}; },
        [](Tunnel& t) {
            t.options = {{Uuid::random(), "NotAnOption", "x"}};
        },
        [](Tunnel& t) {
            t.options = {{Uuid::random(), "Compression", "yes"}};
        },
        [](Tunnel& t) { t.host = "it's"; },
    };
    agrees(builder());
    for (const auto& edit : edits) {
        edit(tunnel);
        agrees(builder());
    }
    // This builder changes the wrapper, the config-file choice and the home folder all at once.
    // Returning to the default builder afterwards checks that the cache does not keep the wrapped
    // builder's result.
    auto wrapped = builder(false);
    wrapped.wrapperURL = "/run/wrapper";
    wrapped.homeDirectory = "/home/other one";
    agrees(wrapped);
    agrees(builder());
}

// The list is split on commas, each piece is trimmed at its ends of blanks (tab, U+3000, U+00A0),
// empty pieces are dropped, and the rest are rejoined with commas. Line breaks are not blanks, so
// "a\n,b" is kept as it is.
TEST(JumpHosts, Normalized) {
    EXPECT_EQ(SSHCommandBuilder::normalizedJumpHosts("a, b,,c "), "a,b,c");
    EXPECT_EQ(SSHCommandBuilder::normalizedJumpHosts(""), "");
    EXPECT_EQ(SSHCommandBuilder::normalizedJumpHosts(" \t, \u3000"), "");
    EXPECT_EQ(SSHCommandBuilder::normalizedJumpHosts("\u00A0me@a:22\t,b"), "me@a:22,b");
    EXPECT_EQ(SSHCommandBuilder::normalizedJumpHosts("a b"), "a b")
        << "only the ends of each host are trimmed";
    EXPECT_EQ(SSHCommandBuilder::normalizedJumpHosts("a\n,b"), "a\n,b") << "line breaks stay";
}

// Listen comes before target, a host that is empty leaves only the port, and IPv6 hosts are
// bracketed. "~" expands only on this computer's side: the listen end for -L, the target end for
// -R. A dynamic forward ignores its target, and a remote dynamic one is "-R" with the listen port
// alone.
TEST(ForwardArguments, EveryKind) {
    const auto b = builder();
    EXPECT_EQ(b.forwardArguments(
                  forward(Forward::Kind::local, Endpoint::tcp("", 8080), Endpoint::tcp("db.internal", 80))),
              (Words{"-L", "8080:db.internal:80"}));
    EXPECT_EQ(b.forwardArguments(forward(Forward::Kind::local, Endpoint::tcp("::1", 8080),
                                         Endpoint::tcp("db.internal", 80))),
              (Words{"-L", "[::1]:8080:db.internal:80"}));
    EXPECT_EQ(b.forwardArguments(forward(Forward::Kind::local, Endpoint::socket("~/run/db.sock"),
                                         Endpoint::socket("~/var/run/db.sock"))),
              (Words{"-L", "/home/me/run/db.sock:~/var/run/db.sock"}))
        << "only this computer's side is expanded";
    EXPECT_EQ(b.forwardArguments(
                  forward(Forward::Kind::remote, Endpoint::socket("~/r.sock"), Endpoint::socket("~/l.sock"))),
              (Words{"-R", "~/r.sock:/home/me/l.sock"}));
    EXPECT_EQ(b.forwardArguments(forward(Forward::Kind::remote, Endpoint::tcp("0.0.0.0", 9000),
                                         Endpoint::tcp("fe80::1", 3000))),
              (Words{"-R", "0.0.0.0:9000:[fe80::1]:3000"}));
    EXPECT_EQ(b.forwardArguments(forward(Forward::Kind::dynamic, Endpoint::tcp("localhost", 1080),
                                         Endpoint::tcp("ignored", 1))),
              (Words{"-D", "localhost:1080"}));
    EXPECT_EQ(b.forwardArguments(forward(Forward::Kind::remoteDynamic, Endpoint::tcp("", 1081))),
              (Words{"-R", "1081"}));
}

// The flag decides whether a socket path gets "~" expansion. Host "[::1]" is not bracketed a
// second time. A TCP host stays as written even with "~".
TEST(ForwardArguments, EndpointForms) {
    const auto b = builder();
    EXPECT_EQ(b.endpointArgument(Endpoint::tcp("", 80), true), "80");
    EXPECT_EQ(b.endpointArgument(Endpoint::tcp("db", 80), true), "db:80");
    EXPECT_EQ(b.endpointArgument(Endpoint::tcp("::1", 80), true), "[::1]:80");
    EXPECT_EQ(b.endpointArgument(Endpoint::tcp("[::1]", 80), true), "[::1]:80") << "already bracketed";
    EXPECT_EQ(b.endpointArgument(Endpoint::tcp("~/db", 80), true), "~/db:80")
        << "tcp hosts are never expanded";
    EXPECT_EQ(b.endpointArgument(Endpoint::socket("~"), true), "/home/me");
    EXPECT_EQ(b.endpointArgument(Endpoint::socket("~/s"), false), "~/s");
    EXPECT_EQ(b.endpointArgument(Endpoint::socket("~u/s"), true), "~u/s");
}

TEST(ShellQuoting, SafeWordsStayAndOthersAreSingleQuoted) {
    // The size of the safe set is pinned, so adding or removing a character from it fails here
    // first.
    EXPECT_EQ(ShellQuoting::shellSafeCharacters().size(), 72u);
    for (const char* word :
         {"-L", "/dev/null", "8080:localhost:80", "a_b@c%d+e=f,g.h", "ServerAliveInterval=30"}) {
        EXPECT_EQ(ShellQuoting::quote(word), word);
    }
    // Any other word is wrapped in single quotes, and each quote inside becomes '\'' . Example:
    // "''" gives ' + '\'' + '\'' + ' . Non-ASCII and invalid bytes, "~", "*", "$", a newline and a
    // backslash all force quoting.
    EXPECT_EQ(ShellQuoting::quote(""), "''");
    EXPECT_EQ(ShellQuoting::quote("it's"), "'it'\\''s'");
    EXPECT_EQ(ShellQuoting::quote("''"), "''\\'''\\'''");
    EXPECT_EQ(ShellQuoting::quote("caf\u00E9"), "'caf\u00E9'");
    EXPECT_EQ(ShellQuoting::quote("a\xFF"), "'a\xFF'");
    EXPECT_EQ(ShellQuoting::quote("a b"), "'a b'");
    EXPECT_EQ(ShellQuoting::quote("~/k"), "'~/k'");
    EXPECT_EQ(ShellQuoting::quote("*"), "'*'");
    EXPECT_EQ(ShellQuoting::quote("$HOME"), "'$HOME'");
    EXPECT_EQ(ShellQuoting::quote("a\nb"), "'a\nb'");
    EXPECT_EQ(ShellQuoting::quote("\\"), "'\\'");
}

// The config path and the user contain spaces, the SetEnv value contains a quote, and the socket
// path is non-ASCII; each of these words is quoted whole, including its "-o" or "-L" value.
TEST(ShellQuoting, DisplayCommandQuotesWhatNeedsIt) {
    auto tunnel = tunnelTo("bastion");
    tunnel.user = "Alice Smith";
    tunnel.options = {{Uuid::random(), "SetEnv", "GREETING=it's"}};
    tunnel.forwards = {
        forward(Forward::Kind::local, Endpoint::socket("/run/caf\u00E9.sock"), Endpoint::tcp("db", 80))};
    auto b = builder();
    b.configFile = "/home/me/my config";
    EXPECT_EQ(invocationOf(b, tunnel).displayCommand,
              "/usr/bin/ssh -N " + joined(fixedWords) + " -F '/home/me/my config' " + joined(defaultWords) +
                  " -l 'Alice Smith' -o 'SetEnv=GREETING=it'\\''s' -L '/run/caf\u00E9.sock:db:80' bastion");
}

// The executable is swapped for a script that prints each argument on its own line. The display
// command is then run through the shell by popen, so wrong quoting would show up as split words or
// expanded $USER, "*" or backticks.
TEST(ShellQuoting, DisplayCommandReadsBackThroughAShell) {
    testing_support::TempDir folder;
    const auto echoArguments = folder.file("echo-arguments");
    ASSERT_TRUE(writeFileAtomically(echoArguments, "#!/bin/sh\nprintf '%s\\n' \"$@\"\n", 0700));
    auto tunnel = tunnelTo("bastion");
    tunnel.user = "O'Brien $USER";
    tunnel.identityFile = "/k/*";
    tunnel.options = {{Uuid::random(), "SetEnv", "A=\"b c\" D=`e`"}};
    auto b = builder();
    b.executable = echoArguments;
    const auto invocation = invocationOf(b, tunnel);

    FILE* shell = ::popen((invocation.displayCommand + " </dev/null").c_str(), "r");
    ASSERT_NE(shell, nullptr);
    std::string output;
    char buffer[4096];
    // Reads until fread returns 0, at end of output or on error; pclose then has to report exit
    // status 0.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, shell)) > 0;) {
        output.append(buffer, n);
    }
    EXPECT_EQ(::pclose(shell), 0);

    std::string expected = "-N\n";
    // The display command omits the "-o LogLevel=DEBUG1" pair, so the expected output is "-N"
    // followed by the arguments from index 3 onward.
    for (auto word = invocation.arguments.begin() + 3; word != invocation.arguments.end(); ++word) {
        expected += *word + "\n";
    }
    EXPECT_EQ(output, expected) << "every word arrives as built, the debug pair left out";
}

namespace {

// A status of -1 means the pipe or spawn failed, or the program did not exit normally.
struct Captured {
    int status = -1;
    std::string output;
};

// Runs a program with the given environment, stdin from /dev/null and stderr dropped, and
// returns its exit status and standard output.
Captured runCapturingOutput(const std::string& program, const Words& arguments, const Words& environment) {
    int pipeEnds[2];
    // O_CLOEXEC keeps both pipe ends out of the child. The dup2 onto stdout gives the child a copy
    // of the write end without that flag, and that copy is the only one it keeps.
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
        return {};
    }
    UniqueFd readEnd(pipeEnds[0]);
    UniqueFd writeEnd(pipeEnds[1]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    // The argument vectors point into strings owned by the caller and by program, which outlive
    // the spawn; argv[0] is the program path.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& word : arguments) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const auto& entry : environment) {
        envp.push_back(const_cast<char*>(entry.c_str()));
    }
    envp.push_back(nullptr);

    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must close its write end before reading; otherwise read would never see end of
    // file while the parent still held that end open.
    writeEnd.reset();
    if (spawned != 0) {
        return {};
    }
    Captured captured;
    char buffer[4096];
    // Reads until read returns 0 (end of file), retrying on EINTR and stopping on any other error.
    for (ssize_t n; (n = ::read(readEnd.get(), buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        captured.output.append(buffer, static_cast<size_t>(n));
    }
    int status = 0;
    // Retries waitpid on EINTR. A child ended by a signal gets status -1.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    captured.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return captured;
}

// Drops empty lines, including the one after a trailing newline.
Words lines(const std::string& text) {
    Words all;
    for (auto& line : text::split(text, '\n')) {
        if (!line.empty()) {
            all.push_back(std::move(line));
        }
    }
    return all;
}

} // namespace

// ssh -G prints the configuration it resolves and exits without connecting. HOME points at a
// temporary folder, so that folder's .ssh/config and the given system file are read. The user
// file's ControlMaster and BatchMode must lose to the wrapper, while its HostKeyAlias and the
// system file's TCPKeepAlive still appear in the result. This needs ssh at the default executable
// path.
TEST(SSHInvocation, RealSshAcceptsTheArgumentsAndTheWrapper) {
    testing_support::TempDir home;
    const auto& h = home.path();
    ASSERT_TRUE(writeFileAtomically(h + "/.ssh/id_test", "not read by ssh -G\n"));
    // The user's own file tries to turn connection sharing on: the wrapper's values come first and win.
    ASSERT_TRUE(writeFileAtomically(h + "/.ssh/config",
                                    "Host db.example.org\n  HostKeyAlias from-home-config\n"
                                    "  ControlMaster auto\n  BatchMode yes\n"));
    ASSERT_TRUE(writeFileAtomically(h + "/system_config", "Host *\n  TCPKeepAlive no\n"));

    SSHCommandBuilder b(SSHCommandBuilder::defaultExecutable, true, h);
    b.systemConfigFile = h + "/system_config";
    b.wrapperURL = h + "/runtime/com.tolvan.burrowlight.ssh_config";
    // The wrapper file must exist before ssh runs, since every argument list points at it with
    // "-F".
    ASSERT_TRUE(b.writeWrapperConfig());

    auto tunnel = tunnelTo("db.example.org");
    tunnel.port = 2222;
    tunnel.user = "alice";
    tunnel.identityFile = "~/.ssh/id_test";
    tunnel.certificateFile = "~/.ssh/id_test-cert.pub";
    tunnel.jumpHosts = "jump1, me@jump2:2200";
    tunnel.options = {{Uuid::random(), "compression", "yes"}};
    tunnel.forwards = {
        forward(Forward::Kind::local, Endpoint::tcp("", 8080), Endpoint::tcp("db.internal", 80)),
        forward(Forward::Kind::local, Endpoint::tcp("::1", 8081), Endpoint::socket("/var/run/db.sock")),
        forward(Forward::Kind::local, Endpoint::socket("~/run/db.sock"), Endpoint::tcp("localhost", 5432)),
        forward(Forward::Kind::remote, Endpoint::tcp("", 9000), Endpoint::tcp("localhost", 3000)),
        forward(Forward::Kind::remote, Endpoint::socket("~/r.sock"), Endpoint::socket("~/l.sock")),
        forward(Forward::Kind::dynamic, Endpoint::tcp("localhost", 1080)),
        forward(Forward::Kind::remoteDynamic, Endpoint::tcp("", 1082)),
    };
    const auto invocation = invocationOf(b, tunnel);

    // "-G" goes in front of the built words, so the head and all the rest are passed to ssh
    // unchanged.
    Words arguments{"-G"};
    arguments.insert(arguments.end(), invocation.arguments.begin(), invocation.arguments.end());
    const auto result =
        runCapturingOutput(invocation.executable, arguments, {"HOME=" + h, "PATH=/usr/bin:/bin"});
    ASSERT_EQ(result.status, 0) << result.output;

    // Lines are in ssh's own spelling: lowercase names, bracketed forward hosts, "[socks]:0" for
    // the remote dynamic forward, and a remote socket "~" left unexpanded.
    const Words expected{"user alice",
                         "hostname db.example.org",
                         "port 2222",
                         "proxyjump jump1,me@jump2:2200",
                         "identityfile " + h + "/.ssh/id_test",
                         "certificatefile " + h + "/.ssh/id_test-cert.pub",
                         "compression yes",
                         "localforward 8080 [db.internal]:80",
                         "localforward [::1]:8081 /var/run/db.sock",
                         "localforward " + h + "/run/db.sock [localhost]:5432",
                         "remoteforward 9000 [localhost]:3000",
                         "remoteforward ~/r.sock " + h + "/l.sock",
                         "dynamicforward [localhost]:1080",
                         "remoteforward 1082 [socks]:0",
                         "serveraliveinterval 30",
                         "connecttimeout 15",
                         "exitonforwardfailure yes",
                         "loglevel DEBUG",
                         "controlmaster false",
                         "controlpersist no",
                         "batchmode no",
                         "clearallforwardings no",
                         "requesttty false",
                         "forkafterauthentication no",
                         "hostkeyalias from-home-config",
                         "tcpkeepalive no"};
    const auto seen = lines(result.output);
    // Only presence is checked, so other lines that ssh prints and their order do not matter.
    const std::set<std::string> read(seen.begin(), seen.end());
    for (const auto& line : expected) {
        EXPECT_TRUE(read.contains(line)) << "ssh -G did not report: " << line << "\n" << result.output;
    }
}
