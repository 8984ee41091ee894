/*
 * Tests the pure functions of DetailModel and the detail rules: the unsaved bar and its save
 * buttons, the connect button, the retry countdown and the problem banner. They also cover config
 * prompts, forward row facts, which sections a detail shows and which ssh command text it shows.
 * Each test builds TunnelDrafts, TunnelStates and resolved hosts directly and compares the
 * returned structs or texts; no connection is started. barOf ties the bar to the draft's
 * changesConnection under one fixed builder.
 */
#include "Burrowlight/Core/BlankText.h"
#include "Burrowlight/Models/DetailModel.h"
#include "Burrowlight/Models/DetailRules.h"

#include <QTest>

using namespace burrowlight;
using tunnelkit::Endpoint;
using tunnelkit::Forward;
using tunnelkit::Tunnel;
using tunnelkit::TunnelState;

namespace {

// Read once, so every state and countdown in the file measures from the same instant.
const tunnelkit::Date now = tunnelkit::currentDate();

Tunnel savedTunnel() {
    Tunnel tunnel = Tunnel::created();
    tunnel.name = "db";
    tunnel.host = "db.example.com";
    tunnel.forwards = {Forward::make(tunnelkit::Uuid::random(), Forward::Kind::local, true,
                                     Endpoint::tcp("localhost", 8080), Endpoint::tcp("localhost", 5432), "")};
    return tunnel.normalized();
}

tunnelkit::SSHCommandBuilder builder() {
    return tunnelkit::SSHCommandBuilder(tunnelkit::SSHCommandBuilder::defaultExecutable, true,
                                        "/home/someone");
}

// Marks the prominent button with a trailing asterisk, for example "Save and Reconnect*", so one
// list compares both title and prominence.
QStringList titles(const DetailModel::UnsavedBar& bar) {
    QStringList result;
    for (const auto& button : bar.saveButtons) {
        result << button.title + (button.prominent ? QStringLiteral("*") : QString());
    }
    return result;
}

DetailModel::UnsavedBar barOf(const TunnelDraft& draft, const std::optional<TunnelState>& state) {
    return DetailModel::unsavedBar(draft, state, draft.changesConnection(builder()));
}

} // namespace

class DetailModelTests : public QObject {
    Q_OBJECT

  private slots:
    // With a connection change, an active state (connected, retrying or connecting) gives Save
    // plus a prominent Save and Reconnect. An idle state or no state gives a single prominent
    // Save.
    void saveButtonsFollowTheConnectionAndWhatChanged() {
        TunnelDraft forwardChanged(savedTunnel(), false);
        forwardChanged.editForward(forwardChanged.forwards().front().id,
                                   [](ForwardDraft& row) { row.setListenPort(QStringLiteral("8081")); });
        const QStringList withReconnect{QStringLiteral("Save"), QStringLiteral("Save and Reconnect*")};
        for (const auto& active :
             {TunnelState::connected(now), TunnelState::retrying(1, now), TunnelState::connecting()}) {
            QCOMPARE(titles(barOf(forwardChanged, active)), withReconnect);
        }
        const QStringList saveOnly{QStringLiteral("Save*")};
        for (const auto& idle :
             {TunnelState::disconnected(), TunnelState::failed(), TunnelState::disconnecting()}) {
            QCOMPARE(titles(barOf(forwardChanged, idle)), saveOnly);
        }
        QCOMPARE(titles(barOf(forwardChanged, std::nullopt)), saveOnly);

        TunnelDraft noteChanged(savedTunnel(), false);
        noteChanged.editTunnel([](Tunnel& tunnel) { tunnel.note = "only a note"; });
        QVERIFY(noteChanged.hasUnsavedChanges());
        // A note-only change never offers a reconnect, even while connected.
        QCOMPARE(titles(barOf(noteChanged, TunnelState::connected(now))), saveOnly);

        Tunnel fresh = Tunnel::created();
        fresh.host = "new.example.com";
        TunnelDraft newTunnel(fresh, true);
        const auto bar = barOf(newTunnel, std::nullopt);
        // A new draft gets its own bar title and only the single Save.
        QCOMPARE(bar.title, QStringLiteral("New tunnel, not saved yet"));
        QCOMPARE(titles(bar), saveOnly);
    }

    void problemsDisableSavingAndShowOnlyOnceAsked() {
        // A blank new draft has a problem, yet the bar keeps it hidden until problems are shown,
        // while the last save button is disabled from the start.
        TunnelDraft blankNew(Tunnel::created(), true);
        auto bar = barOf(blankNew, std::nullopt);
        QVERIFY(blankNew.problem());
        QVERIFY(!bar.problem);
        QVERIFY(!bar.saveButtons.back().enabled);
        QVERIFY(!DetailModel::showsHostWarning(blankNew));
        blankNew.setShowsProblems(true);
        QVERIFY(DetailModel::showsHostWarning(blankNew));
        // The host warning speaks for an empty host; the bar's label stays away.
        QVERIFY(!barOf(blankNew, std::nullopt).problem);

        TunnelDraft badPort(savedTunnel(), false);
        // A bad port on a saved draft shows the problem in the bar at once, and every save button
        // is disabled.
        badPort.setPort(QStringLiteral("70000"));
        bar = barOf(badPort, TunnelState::connected(now));
        QCOMPARE(bar.title, QStringLiteral("Unsaved Changes"));
        QVERIFY(bar.problem);
        for (const auto& button : bar.saveButtons) {
            QVERIFY(!button.enabled);
        }

        TunnelDraft hostCleared(savedTunnel(), false);
        // A host of only blanks counts as empty for the host warning.
        hostCleared.editTunnel([](Tunnel& tunnel) { tunnel.host = " \t"; });
        QVERIFY(DetailModel::showsHostWarning(hostCleared));
    }

    void connectButtonAsksToSaveFirst() {
        TunnelDraft draft(savedTunnel(), false);
        // Without a state there is no connect button.
        QVERIFY(!DetailModel::connectButton(std::nullopt, draft));
        auto button = DetailModel::connectButton(TunnelState::disconnected(), draft);
        QVERIFY(button->enabled && !button->disconnects && button->help.isEmpty());
        QVERIFY(!DetailModel::connectButton(TunnelState::disconnecting(), draft)->enabled);
        QVERIFY(DetailModel::connectButton(TunnelState::disconnecting(), draft)->help.isEmpty());
        draft.editTunnel([](Tunnel& tunnel) { tunnel.note = "changed"; });
        // Once the draft has changes, connecting from failed is disabled with a hint to save
        // first.
        button = DetailModel::connectButton(TunnelState::failed(), draft);
        QVERIFY(!button->enabled);
        QCOMPARE(button->help, QStringLiteral("Save the changes first."));
        // While retrying the button disconnects, and unsaved changes do not block stopping.
        button = DetailModel::connectButton(TunnelState::retrying(2, now), draft);
        QVERIFY(button->enabled && button->disconnects);
    }

    void countdownRoundsUpAndTicksOnlyWhileWaiting() {
        using namespace std::chrono_literals;
        // 2100 ms left rounds up to 3 s; a retry time already past gives 0.
        QCOMPARE(DetailModel::retryCountdownText(now, now + 2100ms), QStringLiteral("Retrying in 3 s"));
        QCOMPARE(DetailModel::retrySeconds(now, now - 5s), 0);
        QCOMPARE(DetailModel::retrySeconds(now, now + 3s), 3);
        // The count drops from 3 to 2 when 2 s are left: 100 ms from now.
        QCOMPARE(DetailModel::nextStatusChange(TunnelState::retrying(1, now + 2100ms), now),
                 std::optional(100ms));
        // With exactly 2 s left the shown 2 turns to 1 when 1 s remains, which is 1000 ms away.
        QCOMPARE(DetailModel::nextStatusChange(TunnelState::retrying(1, now + 2s), now),
                 std::optional(1000ms));
        // A retry time already past, or a state with no countdown, needs no further tick.
        QVERIFY(!DetailModel::nextStatusChange(TunnelState::retrying(1, now - 1s), now));
        QVERIFY(!DetailModel::nextStatusChange(TunnelState::connected(now), now));
    }

    void bannerOnlyForFailedOrRetryingWithAProblem() {
        const tunnelkit::TunnelProblem problem{tunnelkit::TunnelProblem::Exited{255}};
        // The banner needs both a failed or retrying state and a problem, and only the retrying
        // banner offers to retry.
        QVERIFY(DetailModel::showsProblemBanner(TunnelState::failed(), problem));
        QVERIFY(DetailModel::showsProblemBanner(TunnelState::retrying(1, now), problem));
        QVERIFY(!DetailModel::showsProblemBanner(TunnelState::connected(now), problem));
        QVERIFY(!DetailModel::showsProblemBanner(TunnelState::failed(), std::nullopt));
        QVERIFY(!DetailModel::banner(TunnelState::failed(), problem).offersRetry);
        QVERIFY(DetailModel::banner(TunnelState::retrying(1, now), problem).offersRetry);
    }

    void promptsComeFromTheConfigHost() {
        tunnelkit::ResolvedHost host{"db", "db.internal", "anna", 2222, std::nullopt, {}};
        // The config user "anna" is shown as coming from config when it differs from the default
        // user, and as the default when it matches. With no resolved host the default user is
        // shown.
        QCOMPARE(DetailModel::userPrompt(host, QStringLiteral("bob")), QStringLiteral("from config: anna"));
        QCOMPARE(DetailModel::userPrompt(host, QStringLiteral("anna")), QStringLiteral("default: anna"));
        QCOMPARE(DetailModel::userPrompt(std::nullopt, QStringLiteral("bob")),
                 QStringLiteral("default: bob"));
        QCOMPARE(DetailModel::portPrompt(host), QStringLiteral("2222"));
        // The port prompt shows the resolved port, or 22 when no host was resolved.
        QCOMPARE(DetailModel::portPrompt(std::nullopt), QStringLiteral("22"));
        // Leading blanks are removed while the trailing space and newline stay.
        QCOMPARE(trimmedBlanks(QStringLiteral(" \tdb \n")), QStringLiteral("db \n"));
    }

    void forwardRowOffersWhatTheForwardCanBeReachedBy() {
        const auto web = Forward::make(tunnelkit::Uuid::random(), Forward::Kind::local, true,
                                       Endpoint::tcp("", 8080), Endpoint::tcp("localhost", 80), "Admin");
        // An empty listen host reads as localhost, so the copy address is "localhost:8080". The
        // browser URL appears only when the second argument is true.
        auto facts = detail::forwardRowFacts(web, true);
        QCOMPARE(facts.caption, QStringLiteral("Local · Admin"));
        QCOMPARE(facts.copyAddress, std::optional(QStringLiteral("localhost:8080")));
        QCOMPARE(facts.browserURL, std::optional(QUrl(QStringLiteral("http://localhost:8080"))));
        QVERIFY(!detail::forwardRowFacts(web, false).browserURL);

        auto disabled = web;
        disabled.isEnabled = false;
        // A disabled forward offers neither a copy address nor a browser URL.
        facts = detail::forwardRowFacts(disabled, true);
        QVERIFY(!facts.copyAddress && !facts.browserURL);

        const auto socks = Forward::make(tunnelkit::Uuid::random(), Forward::Kind::dynamic, true,
                                         Endpoint::tcp("", 1080), std::nullopt, "");
        // A dynamic forward offers its address to copy but no browser URL, and a remote forward
        // offers no copy address.
        facts = detail::forwardRowFacts(socks, true);
        QVERIFY(facts.copyAddress && !facts.browserURL);
        const auto remote = Forward::make(tunnelkit::Uuid::random(), Forward::Kind::remote, true,
                                          Endpoint::tcp("", 2525), Endpoint::tcp("localhost", 25), "");
        QVERIFY(!detail::forwardRowFacts(remote, true).copyAddress);
    }

    void sectionConditions() {
        const Tunnel saved = savedTunnel();
        tunnelkit::ResolvedHost plain{"db.example.com", "db.example.com", "", 22, std::nullopt, {}};
        // The config section needs a saved tunnel and a resolved host with a proxy jump.
        QVERIFY(!detail::showsConfigSection(&saved, plain));
        auto jumping = plain;
        jumping.proxyJump = "bastion";
        QVERIFY(detail::showsConfigSection(&saved, jumping));
        QVERIFY(!detail::showsConfigSection(nullptr, jumping));

        tunnelkit::SessionInfo session;
        // The session section needs a connected state and a session address.
        QVERIFY(!detail::showsSessionSection(TunnelState::connected(now), session));
        session.address = "127.0.0.1";
        QVERIFY(detail::showsSessionSection(TunnelState::connected(now), session));
        QVERIFY(!detail::showsSessionSection(TunnelState::connecting(), session));

        // Unsaved invalid changes show the saved command; an invalid new draft shows none.
        TunnelDraft broken(saved, false);
        // A draft with an unparsable port falls back to the saved tunnel's command.
        broken.setPort(QStringLiteral("x"));
        QCOMPARE(detail::sshCommandTunnel(broken, saved), std::optional(saved));
        TunnelDraft blankNew(Tunnel::created(), true);
        // A new draft that is invalid has no saved tunnel to fall back on, so no command text is
        // shown.
        QVERIFY(!detail::sshCommandText(blankNew, nullptr, builder()));

        // The text shown is the command of that tunnel as the draft breaks and mends, under each builder.
        auto withoutConfig = builder();
        withoutConfig.usesConfigFiles = false;
        // The shown text must equal a fresh invocation of whichever tunnel sshCommandTunnel picks,
        // under the given builder.
        const auto agrees = [&](const TunnelDraft& draft, const tunnelkit::SSHCommandBuilder& shaping) {
            const auto invocation = shaping.invocation(*detail::sshCommandTunnel(draft, saved));
            QCOMPARE(detail::sshCommandText(draft, &saved, shaping),
                     std::optional(QString::fromStdString(invocation->displayCommand)));
        };
        TunnelDraft edited(saved, false);
        edited.editTunnel([](Tunnel& tunnel) { tunnel.host = "db2.example.com"; });
        // A valid port, an unparsable one and an empty one are each checked under both builders,
        // so the text follows the draft as it breaks and mends.
        for (const auto& port : {QStringLiteral("2200"), QStringLiteral("x"), QString()}) {
            edited.setPort(port);
            agrees(edited, builder());
            agrees(edited, withoutConfig);
        }
    }
};

// Runs the slots without a GUI application; the moc include supplies the meta-object code for the
// class defined here.
QTEST_GUILESS_MAIN(DetailModelTests)
#include "DetailModelTests.moc"
