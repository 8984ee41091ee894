/*
 * Tests the tunnel model: how endpoints are parsed and printed, which forward kinds keep a target,
 * the JSON round trip and its decoding errors, derived values such as the ssh destination and
 * command options, trimming by normalization, detection of risky settings, and list ordering. Most
 * tests start from sampleTunnel, change one field and check the effect. The JSON tests encode with
 * storedJson, edit the resulting object, then pass its dump to decodeTunnel, so they pin down what
 * the decoder accepts. The normalizer and sorting tests check a second code path against the plain
 * function, which serves as the reference.
 */
#include "ErrorPrinting.h"
#include "StoredJson.h"
#include "TunnelKit/Tunnel.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>

using namespace tunnelkit;
using testing_support::storedJson;

namespace {

std::optional<Endpoint> parsed(std::string_view text) {
    return Endpoint::parse(text);
}

// The creation time is fixed so the JSON test can expect an exact createdAt string. The forward
// and option ids come from Uuid::random, so each call gives fresh ids, and tests compare a tunnel
// only with its own decoded copy.
Tunnel sampleTunnel() {
    Tunnel tunnel = Tunnel::created(*parseIsoDate("2026-01-31T09:15:00Z"));
    tunnel.name = "web";
    tunnel.host = "example.org";
    tunnel.user = "alice";
    // An empty listen host means a bare port, so this forward listens on 8080 and targets port 80
    // on localhost.
    tunnel.forwards.push_back(Forward::make(Uuid::random(), Forward::Kind::local, true,
                                            Endpoint::tcp("", 8080), Endpoint::tcp("localhost", 80), "site"));
    tunnel.options.push_back({Uuid::random(), "ServerAliveInterval", "10"});
    return tunnel;
}

} // namespace

TEST(EndpointParsing, PortsAndHosts) {
    EXPECT_EQ(parsed("8080"), Endpoint::tcp("", 8080));
    EXPECT_EQ(parsed(":8080"), Endpoint::tcp("", 8080));
    EXPECT_EQ(parsed("  db.local:5432\t"), Endpoint::tcp("db.local", 5432));
    EXPECT_EQ(parsed("0"), Endpoint::tcp("", 0));
    EXPECT_EQ(parsed("99999"), Endpoint::tcp("", 99999)) << "the range is validation's business";
}

TEST(EndpointParsing, UnusableTextsGiveNothing) {
    EXPECT_FALSE(parsed("host:"));
    EXPECT_FALSE(parsed("host"));
    EXPECT_FALSE(parsed("80a"));
    // A digit run too long to fit the port type gives nothing instead of wrapping around.
    EXPECT_FALSE(parsed("12345678901234567890"));
    EXPECT_FALSE(parsed("8080\n")) << "a line break is not trimmed";
    // A bracketed host with no port fails in the same way as a plain host with no port.
    EXPECT_FALSE(parsed("[::1]"));
    EXPECT_FALSE(parsed(""));
}

// The split happens at the last colon. Brackets are removed only when they close just before that
// colon, so an unclosed bracket stays in the host. A bare IPv6 address loses its last group to the
// port, as "::1" becoming host ":" and port 1 shows.
TEST(EndpointParsing, Ipv6FormsAndBrackets) {
    EXPECT_EQ(parsed("[::1]:5432"), Endpoint::tcp("::1", 5432));
    EXPECT_EQ(parsed("[]:80"), Endpoint::tcp("", 80));
    EXPECT_EQ(parsed("[::1:80"), Endpoint::tcp("[::1", 80));
    EXPECT_EQ(parsed("fe80::1:8080"), Endpoint::tcp("fe80::1", 8080));
    EXPECT_EQ(parsed("::1"), Endpoint::tcp(":", 1));
}

// In these cases, text beginning with "/" or "~" becomes a socket path after surrounding spaces
// are trimmed.
TEST(EndpointParsing, SocketPaths) {
    EXPECT_EQ(parsed("  /run/app.sock "), Endpoint::socket("/run/app.sock"));
    EXPECT_EQ(parsed("~/app.sock"), Endpoint::socket("~/app.sock"));
}

// Printing mirrors parsing: an empty host prints the port alone, and a host containing a colon is
// bracketed so it would parse back whole.
TEST(EndpointPrinting, Forms) {
    EXPECT_EQ(Endpoint::tcp("", 1080).displayText(), "1080");
    EXPECT_EQ(Endpoint::tcp("::1", 22).displayText(), "[::1]:22");
    EXPECT_EQ(Endpoint::tcp("db", 5432).displayText(), "db:5432");
    EXPECT_EQ(Endpoint::socket("~/s").displayText(), "~/s");
}

// make drops the target of a dynamic forward even when one is passed in.
TEST(Forward, OnlyLocalAndRemoteKeepATarget) {
    const auto dynamic = Forward::make(Uuid::random(), Forward::Kind::dynamic, true, Endpoint::tcp("", 1080),
                                       Endpoint::tcp("x", 1), "");
    EXPECT_FALSE(dynamic.target);
    EXPECT_TRUE(hasTarget(Forward::Kind::remote));
    EXPECT_FALSE(hasTarget(Forward::Kind::remoteDynamic));
    EXPECT_TRUE(listensLocally(Forward::Kind::dynamic));
    EXPECT_FALSE(listensLocally(Forward::Kind::remote));
}

TEST(TunnelJson, RoundTripAndShape) {
    auto tunnel = sampleTunnel();
    tunnel.port = 2222;
    tunnel.logFile = "~/t.log";
    const auto object = storedJson(tunnel);
    EXPECT_FALSE(object.contains("identityFile")) << "absent optionals are left out, never null";
    EXPECT_FALSE(object.contains("deletedAt"));
    EXPECT_EQ(object["createdAt"], "2026-01-31T09:15:00Z");
    EXPECT_EQ(object["forwards"][0]["kind"], "local");
    // An endpoint is stored as an object with one key that names its type.
    EXPECT_EQ(object["forwards"][0]["listen"], nlohmann::json::parse(R"({"tcp":{"host":"","port":8080}})"));
    EXPECT_EQ(object["id"], tunnel.id.toString());
    const auto decoded = decodeTunnel(object.dump());
    ASSERT_TRUE(decoded) << decoded.error();
    EXPECT_EQ(*decoded, tunnel);
}

TEST(TunnelJson, OptionalKeysMayBeMissingOrNullRequiredOnesMayNot) {
    auto object = storedJson(sampleTunnel());
    // A null optional key decodes as absent, the same as leaving the key out.
    object["port"] = nullptr;
    ASSERT_TRUE(decodeTunnel(object.dump()));
    EXPECT_FALSE(decodeTunnel(object.dump())->port);

    auto withoutNote = storedJson(sampleTunnel());
    withoutNote.erase("note");
    const auto failed = decodeTunnel(withoutNote.dump());
    ASSERT_FALSE(failed);
    // note is required, so leaving it out is an error that names the key.
    EXPECT_EQ(failed.error(), (DecodingError{DecodingError::Problem::missingKey, "note"}));
    EXPECT_EQ(failed.error().kind(), DecodingError::Kind::keyNotFound);

    auto badKind = storedJson(sampleTunnel());
    // The error path uses dots and array indexes, so the failing field can be found in nested
    // forwards.
    badKind["forwards"][0]["kind"] = "sideways";
    ASSERT_FALSE(decodeTunnel(badKind.dump()));
    EXPECT_EQ(decodeTunnel(badKind.dump()).error(),
              (DecodingError{DecodingError::Problem::unknownForwardKind, "forwards[0].kind"}));

    auto lowerId = storedJson(sampleTunnel());
    // An id written in lower case is still accepted.
    lowerId["id"] = "6f1e2d3c-4b5a-4968-8776-655443322110";
    ASSERT_TRUE(decodeTunnel(lowerId.dump()));

    auto badPort = storedJson(sampleTunnel());
    // A fractional number or a boolean where an integer is expected fails, rather than being
    // rounded or converted.
    badPort["port"] = 22.5;
    EXPECT_FALSE(decodeTunnel(badPort.dump()));
    auto boolRetry = storedJson(sampleTunnel());
    boolRetry["retryLimit"] = true;
    EXPECT_FALSE(decodeTunnel(boolRetry.dump()));
}

TEST(TunnelJson, EndpointNeedsExactlyOneKnownKey) {
    auto both = storedJson(sampleTunnel());
    // Adding a second known key to the endpoint makes it ambiguous, which is reported as a type
    // mismatch.
    both["forwards"][0]["listen"]["socket"] = {{"path", "/s"}};
    const auto failed = decodeTunnel(both.dump());
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(),
              (DecodingError{DecodingError::Problem::endpointKeyCount, "forwards[0].listen"}));
    EXPECT_EQ(failed.error().kind(), DecodingError::Kind::typeMismatch);

    auto neither = storedJson(sampleTunnel());
    neither["forwards"][0]["listen"] = {{"udp", 1}};
    EXPECT_EQ(decodeTunnel(neither.dump()).error().problem, DecodingError::Problem::endpointKeyCount);

    auto extra = storedJson(sampleTunnel());
    // An unknown key next to exactly one known key is ignored.
    extra["forwards"][0]["listen"]["other"] = 1;
    EXPECT_TRUE(decodeTunnel(extra.dump()));
}

// Unlike Forward::make, decoding keeps a target for a kind that normally has none, so the stored
// target survives the kind change.
TEST(TunnelJson, DecodedDynamicForwardKeepsAStoredTarget) {
    auto object = storedJson(sampleTunnel());
    object["forwards"][0]["kind"] = "dynamic";
    const auto decoded = decodeTunnel(object.dump());
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->forwards[0].target);
}

TEST(TunnelDerived, DestinationAndEnabledForwards) {
    auto tunnel = sampleTunnel();
    // With a user set, the destination is user@host.
    EXPECT_EQ(tunnel.destination(), "alice@example.org");
    tunnel.user.clear();
    tunnel.host = "::1";
    tunnel.port = 22;
    // Without a user, the host and port are joined by a colon with no brackets, unlike
    // displayText.
    EXPECT_EQ(tunnel.destination(), "::1:22");
    tunnel.forwards.push_back(
        Forward::make(Uuid::random(), Forward::Kind::dynamic, false, Endpoint::tcp("", 1), {}, ""));
    // The added dynamic forward is disabled, so only the sample's local forward counts.
    EXPECT_EQ(tunnel.enabledForwards().size(), 1u);
}

// Option names are matched case-insensitively and kept in order, repeats included. Compression and
// unknown names are dropped, because only options that run commands are listed.
TEST(TunnelDerived, CommandOptionsInOrderWithRepeats) {
    Tunnel tunnel = Tunnel::created();
    for (const char* name : {"proxycommand", "Compression", "NotAnOption", "LocalCommand", "ProxyCommand"}) {
        tunnel.options.push_back({Uuid::random(), name, "x"});
    }
    EXPECT_EQ(tunnel.commandOptions(),
              (std::vector<std::string>{"proxycommand", "LocalCommand", "ProxyCommand"}));
}

// Strings are trimmed, including line breaks. Tags are split at commas, trimmed, stripped of empty
// entries, de-duplicated and sorted. An identity file that is only blank becomes absent.
TEST(TunnelDerived, NormalizedTrimsPathsAndTags) {
    Tunnel tunnel = Tunnel::created();
    tunnel.name = "\n web \t";
    tunnel.host = " h ";
    tunnel.tags = {"b, a", "a,,c", " "};
    tunnel.identityFile = "  \n";
    tunnel.certificateFile = " ~/c.pub ";
    tunnel.options.push_back({Uuid::random(), " Port ", " 1 "});
    const auto normal = tunnel.normalized();
    EXPECT_EQ(normal.name, "web");
    EXPECT_EQ(normal.host, "h");
    EXPECT_EQ(normal.tags, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_FALSE(normal.identityFile);
    EXPECT_EQ(normal.certificateFile, "~/c.pub");
    EXPECT_EQ(normal.options, tunnel.options) << "options are not trimmed here";
}

// Digit runs compare by value, so "tag2" comes before "tag10". Case variants stay as separate
// tags, with upper case first.
TEST(TunnelDerived, NormalizedTagsSortByValueAndKeepCaseVariants) {
    Tunnel tunnel = Tunnel::created();
    tunnel.tags = {"tag10", "tag2", "Work", "work"};
    EXPECT_EQ(tunnel.normalized().tags, (std::vector<std::string>{"tag2", "tag10", "Work", "work"}));
}

// One normalizer kept across edits gives at each step what `normalized` gives.
TEST(TunnelNormalizer, FollowsEachEditedField) {
    TunnelNormalizer normalizer;
    Tunnel tunnel = Tunnel::created();
    // Later edits change fields already set, so the normalizer has to notice changes to fields it
    // has already processed.
    const std::vector<std::function<void(Tunnel&)>> edits{
        [](Tunnel& t) { t.name = " web "; },      [](Tunnel& t) { t.host = "h\n"; },
        [](Tunnel& t) { t.user = "\tme"; },       [](Tunnel& t) { t.jumpHosts = " a, b "; },
        [](Tunnel& t) { t.identityFile = " "; },  [](Tunnel& t) { t.certificateFile = " ~/c.pub "; },
        [](Tunnel& t) { t.logFile = "/tmp/l "; }, [](Tunnel& t) { t.tags = {"b, a"}; },
        [](Tunnel& t) { t.note = " kept "; },     [](Tunnel& t) { t.name = "db"; },
        [](Tunnel& t) { t.host = " h2"; },        [](Tunnel& t) { t.identityFile = "~/id "; },
        [](Tunnel& t) { t.tags = {"c"}; },        [](Tunnel& t) { t.port = 22; },
    };
    for (const auto& edit : edits) {
        edit(tunnel);
        EXPECT_TRUE(normalizer.normalized(tunnel) == tunnel.normalized());
    }
}

// Options are listed before forwards. Option names are printed in canonical case and values are
// trimmed. "No", "accept-new" and an upper-case "/DEV/NULL" are not flagged, but an empty
// ForwardAgent is. Among forwards, only non-loopback listen addresses on locally or remotely
// listening TCP forwards appear. "LocalHost" counts as loopback regardless of case, and disabled
// forwards are still checked.
TEST(RiskySettings, OptionsThenForwards) {
    Tunnel tunnel = Tunnel::created();
    tunnel.options = {{Uuid::random(), "forwardagent", " yes "},
                      {Uuid::random(), "ForwardAgent", "No"},
                      {Uuid::random(), "ForwardAgent", ""},
                      {Uuid::random(), "StrictHostKeyChecking", "off"},
                      {Uuid::random(), "StrictHostKeyChecking", "accept-new"},
                      {Uuid::random(), "UserKnownHostsFile", "/dev/null"},
                      {Uuid::random(), "UserKnownHostsFile", "/DEV/NULL"},
                      {Uuid::random(), "GatewayPorts", "clientspecified"}};
    tunnel.forwards = {
        Forward::make(Uuid::random(), Forward::Kind::local, true, Endpoint::tcp("0.0.0.0", 8080),
                      Endpoint::tcp("h", 1), ""),
        Forward::make(Uuid::random(), Forward::Kind::local, true, Endpoint::tcp("127.0.0.2", 8081),
                      Endpoint::tcp("h", 1), ""),
        Forward::make(Uuid::random(), Forward::Kind::remote, false, Endpoint::tcp("[::1]", 80),
                      Endpoint::tcp("h", 1), ""),
        Forward::make(Uuid::random(), Forward::Kind::dynamic, false, Endpoint::tcp("LocalHost", 1080), {},
                      ""),
        Forward::make(Uuid::random(), Forward::Kind::remoteDynamic, false, Endpoint::tcp("::", 1081), {}, ""),
        Forward::make(Uuid::random(), Forward::Kind::local, true, Endpoint::socket("/s"),
                      Endpoint::tcp("h", 1), ""),
    };
    EXPECT_EQ(tunnel.riskySettings(), (std::vector<std::string>{
                                          "ForwardAgent yes",
                                          "ForwardAgent ",
                                          "StrictHostKeyChecking off",
                                          "UserKnownHostsFile /dev/null",
                                          "GatewayPorts clientspecified",
                                          "0.0.0.0:8080",
                                          ":::1081",
                                      }));
}

// "False" and "true" count as the off and on spellings, and the lower-case option name is printed
// in canonical case.
TEST(RiskySettings, BooleanSpellingsSshAlsoAccepts) {
    Tunnel tunnel = Tunnel::created();
    tunnel.options = {{Uuid::random(), "StrictHostKeyChecking", "False"},
                      {Uuid::random(), "gatewayports", "true"}};
    EXPECT_EQ(tunnel.riskySettings(),
              (std::vector<std::string>{"StrictHostKeyChecking False", "GatewayPorts true"}));
}

TEST(ListOrder, PinnedFirstThenTitleByValue) {
    auto make = [](std::string name, std::string host, bool pinned) {
        Tunnel t = Tunnel::created();
        t.name = std::move(name);
        t.host = std::move(host);
        t.isPinned = pinned;
        return t;
    };
    // An empty name makes the host the title. Pinned tunnels sort first, and numeric titles
    // compare by value, so "2" sorts before "10".
    std::vector<Tunnel> tunnels{make("zeta", "", true), make("10", "", false), make("", "beta.host", false),
                                make("2", "", false), make("Alpha", "", false)};
    std::stable_sort(tunnels.begin(), tunnels.end(), compareTunnelsForList);
    std::vector<std::string> titles;
    for (const auto& t : tunnels) {
        titles.push_back(t.name.empty() ? t.host : t.name);
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"zeta", "2", "10", "Alpha", "beta.host"}));
}

// The sort of many tunnels by collation keys agrees with the comparison, ties kept in order.
TEST(ListOrder, SortingByKeysAgreesWithTheComparison) {
    std::vector<Tunnel> tunnels;
    for (const char* title : {"web 10", "Web 2", "wéb 3", "web", "", "é", "e", "E", "a\xff", "\xc3", "web 2",
                              "web-01", "web-1", "Ω", "10.0.0.5", "10.0.0.40", "ﬁ", "fi", "web\t2"}) {
        for (const bool pinned : {false, true}) {
            Tunnel tunnel = Tunnel::created();
            (tunnels.size() % 3 == 0 ? tunnel.host : tunnel.name) = title;
            tunnel.isPinned = pinned;
            tunnels.push_back(tunnel);
        }
    }
    std::vector<const Tunnel*> sorted;
    for (const auto& tunnel : tunnels) {
        sorted.push_back(&tunnel);
    }
    std::vector<const Tunnel*> expected = sorted;
    // stable_sort with the comparison gives the reference order, in which ties stay in insertion
    // order.
    std::ranges::stable_sort(expected,
                             [](const Tunnel* a, const Tunnel* b) { return compareTunnelsForList(*a, *b); });
    sortForList(sorted);
    // The vectors hold pointers, so tunnels with equal keys must also keep their original order
    // for this to pass.
    EXPECT_EQ(sorted, expected);
}
