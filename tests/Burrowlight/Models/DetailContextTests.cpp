/*
 * Tests DetailContext, the object behind one tunnel's detail view, against a server started by a
 * throwaway app home, an echo server and free loopback ports. Each test builds a Detail over that
 * home, with dialogs that answer nothing, and opens a context on a draft taken from the app's
 * drafts. The tests cover saving with and without reconnecting, saving when the tunnels file
 * cannot be written, and how long the drafts store keeps a draft. They also cover cancelling a new
 * tunnel, editor focus, and a log card fed by a shell script in place of ssh. initTestCase refuses
 * to run outside the private buses.
 */
#include "Burrowlight/Models/DetailContext.h"
#include "Burrowlight/Models/DetailModel.h"
#include "Burrowlight/Models/LogCardModel.h"
#include "Burrowlight/Models/MainWindowModel.h"
#include "LoopbackNetwork.h"
#include "PrivateBuses.h"
#include "ThrowawayAppHome.h"

#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>

using namespace burrowlight;
using ThrowawayHome = testing_support::ThrowawayAppHome;
using tunnelkit::Endpoint;
using tunnelkit::Forward;
using tunnelkit::Tunnel;
using tunnelkit::TunnelState;

namespace {

// Every dialog returns nullopt, so window actions that would ask the user get no answer and
// nothing waits on input.
struct NoDialogs : MainWindowDialogs {
    std::optional<size_t> run(const Alert&) override { return std::nullopt; }
    std::optional<QString> chooseExportPath(const QString&) override { return std::nullopt; }
    std::optional<QString> chooseImportFile() override { return std::nullopt; }
    std::optional<QString> ask(const TextPrompt&) override { return std::nullopt; }
};

// A window's models and the detail context of one tunnel over a model of its own.
struct Detail {
    // A reference, not ownership: the home must outlive the Detail. Members are built in
    // declaration order, so app exists before window is given it.
    ThrowawayHome& home;
    AppModel app{home.settings, home.alerts, home.parts()};
    NoDialogs dialogs;
    MainWindowModel window{app, dialogs};

    explicit Detail(ThrowawayHome& home) : home(home) {}

    // Each call makes a new context on the draft the drafts store hands out for the id, seeded
    // with the controller's current tunnel. The caller owns the context, and destroying it lets
    // the store drop a draft without changes.
    std::unique_ptr<DetailContext> open(const tunnelkit::Uuid& id) {
        return std::make_unique<DetailContext>(
            app, window.actions(), app.drafts().draft(id, app.controller().tunnel(id)), window.sources());
    }
};

Forward localForward(int port, int targetPort) {
    return Forward::make(tunnelkit::Uuid::random(), Forward::Kind::local, true,
                         Endpoint::tcp("127.0.0.1", port), Endpoint::tcp("127.0.0.1", targetPort), "");
}

// Moves the first row's listen port through setListenPort, the same path a user edit takes.
void moveListenPort(DetailContext& context, int port) {
    context.draft().editForward(context.draft().forwards().front().id,
                                [port](ForwardDraft& row) { row.setListenPort(QString::number(port)); });
}

// True only when "ping" sent to the port comes back unchanged, meaning a forward on that port
// reaches the echo server.
bool carries(int port) {
    return testing_support::exchange("127.0.0.1", port, "ping") == std::optional<std::string>("ping");
}

// Stands in for ssh: says `count` lines, each info line followed by a debug line, then waits.
std::string talkativeSSH(const ThrowawayHome& home, int count) {
    const std::string path = home.folder.file("talkative-ssh");
    // Both lines of each round go to standard error. After the loop the script execs sleep, so the
    // process stays up like a connected ssh until it is disconnected.
    std::ofstream(path) << "#!/bin/sh\ni=1\nwhile [ $i -le " << count
                        << " ]; do echo \"line $i\" >&2; echo \"debug1: detail $i\" >&2; i=$((i+1)); done\n"
                           "exec sleep 60\n";
    // owner_all includes execute permission, so the script can be run as the executable.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

QString linesFrom(int first, int last, const char* prefix) {
    QStringList lines;
    for (int n = first; n <= last; ++n) {
        lines << QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(n);
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace

class DetailContextTests : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY2(testing_support::onPrivateBuses(), "run through tests/support/with-private-buses.sh");
        // Defaults are registered once, before any test builds settings.
        AppSettings::registerDefaults();
    }

    // A plain Save leaves ssh running with the old forward, which the detail must not call live;
    // Save and Reconnect restarts ssh on the new port, which then carries bytes.
    void saveAndReconnectMovesTheRunningForward() {
        ThrowawayHome home;
        home.startServer();
        testing_support::EchoServer echo;
        // The first port carries the forward at connect time, the second is the target of a plain
        // Save, and the third the target of Save and Reconnect.
        const int first = testing_support::freeLoopbackPort();
        const int second = testing_support::freeLoopbackPort();
        const int third = testing_support::freeLoopbackPort();
        const Tunnel tunnel = home.client->tunnel({localForward(first, echo.port())});
        home.storeTunnels({tunnel});
        Detail detail(home);
        detail.app.controller().connect({tunnel.id});
        // Connecting to the started server can take a while, so the wait is up to 20 s.
        QTRY_VERIFY_WITH_TIMEOUT(detail.app.controller().state(tunnel.id).isConnected(), 20'000);
        QVERIFY(carries(first));

        auto context = detail.open(tunnel.id);
        // Opened while connected, the saved forward's row counts as live.
        QVERIFY(context->isForwardLive(context->draft().forwards().front()));
        moveListenPort(*context, second);
        // Once edited, the row no longer matches the forward ssh listens on, so it is not live.
        QVERIFY(!context->isForwardLive(context->draft().forwards().front()));
        // Connected with a connection change, the bar offers two save buttons, the last being the
        // prominent reconnecting one.
        auto bar = DetailModel::unsavedBar(context->draft(), context->state(),
                                           context->draft().changesConnection(detail.app.makeBuilder()));
        QCOMPARE(bar.saveButtons.size(), size_t(2));
        QVERIFY(bar.saveButtons.back().reconnect && bar.saveButtons.back().prominent);

        // A plain save stores the new port in the controller's tunnel but leaves ssh running on
        // the first port.
        QVERIFY(context->saveDraft(false));
        QVERIFY(!context->draft().hasUnsavedChanges());
        QCOMPARE(detail.app.controller().tunnel(tunnel.id)->forwards.front().listen.asTcp()->port, second);
        QVERIFY(detail.app.controller().state(tunnel.id).isConnected());
        QVERIFY2(!context->isForwardLive(context->draft().forwards().front()),
                 "saved but not reconnected: ssh still listens on the old port");
        QVERIFY(carries(first));

        moveListenPort(*context, third);
        // Saving with reconnect restarts ssh, so the test waits until the row is live and the
        // third port carries bytes.
        QVERIFY(context->saveDraft(true));
        QTRY_VERIFY_WITH_TIMEOUT(context->isForwardLive(context->draft().forwards().front()), 20'000);
        QVERIFY(carries(third));
        // Disconnecting and waiting for the state keeps ssh from outliving the test.
        detail.app.controller().disconnect({tunnel.id});
        QTRY_COMPARE_WITH_TIMEOUT(detail.app.controller().state(tunnel.id), TunnelState::disconnected(),
                                  10'000);
    }

    void aSaveThatCannotBeWrittenIsShown() {
        ThrowawayHome home;
        Detail detail(home);
        const auto id = detail.app.drafts().beginNewTunnel(Tunnel::created());
        auto context = detail.open(id);
        context->draft().editTunnel([](Tunnel& tunnel) { tunnel.host = "db.example.com"; });
        // A folder where the tunnels file goes: no write can replace it.
        std::filesystem::create_directories(detail.app.tunnelsFilePath());
        // The spy starts after the directory is in place, so it counts only the signal from the
        // failing save.
        QSignalSpy shown(context.get(), &DetailContext::storageProblemChanged);
        // saveDraft still returns true, sets storageProblem and signals it once.
        QVERIFY(context->saveDraft(false));
        QVERIFY(context->storageProblem());
        QCOMPARE(shown.size(), 1);
        // Saved in memory all the same: the draft is now the saved tunnel's, held by the drafts.
        QVERIFY(!context->draft().isNew());
        QVERIFY(!detail.app.drafts().newTunnel());
        QCOMPARE(detail.app.drafts().edited().at(id), context->sharedDraft());

        // With the directory gone the next save can write, and the storage problem clears.
        std::filesystem::remove(detail.app.tunnelsFilePath());
        context->draft().editTunnel([](Tunnel& tunnel) { tunnel.note = "written"; });
        QVERIFY(context->saveDraft(false));
        QVERIFY(!context->storageProblem());
    }

    void draftsOutliveTheDetailOnlyWithChanges() {
        ThrowawayHome home;
        Tunnel tunnel = Tunnel::created();
        tunnel.host = "db.example.com";
        home.storeTunnels({tunnel});
        Detail detail(home);
        auto context = detail.open(tunnel.id);
        // Opening a context registers its draft in the store's edited map, and releasing the only
        // context while nothing changed removes it again.
        QVERIFY(detail.app.drafts().edited().contains(tunnel.id));
        context.reset();
        QVERIFY(!detail.app.drafts().edited().contains(tunnel.id));

        context = detail.open(tunnel.id);
        context->draft().editTunnel([](Tunnel& edited) { edited.note = "kept"; });
        // Pinned from the list meanwhile: the pin follows, the note stays.
        auto pinned = *detail.app.controller().tunnel(tunnel.id);
        // Saving through the controller stands in for pinning from the list. The open draft takes
        // the pin by rebase while keeping the edited note.
        pinned.isPinned = true;
        detail.app.controller().save(pinned);
        QVERIFY(context->draft().tunnel().isPinned);
        QCOMPARE(context->draft().tunnel().note, std::string("kept"));
        // The shared pointer is kept so the test can check that, after the context goes, the store
        // hands back this same draft because it has changes.
        const auto draft = context->sharedDraft();
        context.reset();
        QCOMPARE(detail.app.drafts().draft(tunnel.id), draft);

        // Cancel takes the saved values back.
        context = detail.open(tunnel.id);
        // Cancel returns the kept draft to the saved values, so the note set earlier is empty
        // again.
        context->cancelDraft();
        QVERIFY(!context->draft().hasUnsavedChanges());
        QVERIFY(context->draft().tunnel().note.empty());
    }

    void cancellingTheNewTunnelClosesIt() {
        ThrowawayHome home;
        Detail detail(home);
        detail.window.createNewTunnel();
        // createNewTunnel begins the new draft in the store, and its id is read back from there.
        const auto id = detail.app.drafts().newTunnel()->id();
        auto context = detail.open(id);
        int closed = 0;
        // The callback counts how often the context closes the new tunnel.
        context->setCloseNew([&] { ++closed; });
        // A blank new tunnel cannot be saved, and the failed save turns on showsProblems.
        QVERIFY(!context->saveDraft(false));
        QVERIFY(context->draft().showsProblems());
        // Cancelling a new tunnel removes it from the store and calls the close callback exactly
        // once.
        context->cancelDraft();
        QVERIFY(!detail.app.drafts().newTunnel());
        QCOMPARE(closed, 1);
    }

    void addedForwardTakesTheFocusAndLeavingTheHostShowsProblems() {
        ThrowawayHome home;
        Detail detail(home);
        const auto id = detail.app.drafts().beginNewTunnel(Tunnel::created());
        auto context = detail.open(id);
        // The added row takes the focus on its listen port field.
        const auto added = context->addForwardAndFocus(Forward::Kind::remoteDynamic);
        QCOMPARE(context->focus().current(),
                 std::optional<EditorFocus>(editorFocus::Forward{added, ForwardDraft::Field::listenPort}));
        // Focusing the host does not yet show problems; moving focus from the host to the name
        // does.
        context->focus().set(editorFocus::Host{});
        QVERIFY(!context->draft().showsProblems());
        context->focus().set(editorFocus::Name{});
        QVERIFY(context->draft().showsProblems());
        // A blank host asks ssh nothing.
        QVERIFY(detail.app.configHosts().asked().empty());
    }

    void logCardShowsTheLastFourHundredLinesAndCopiesThem() {
        ThrowawayHome home;
        Tunnel tunnel = Tunnel::created();
        tunnel.host = "db.example.com";
        home.storeTunnels({tunnel});
        Detail detail(home);
        const auto connection = detail.app.engine().connection(tunnel.id);
        auto environment = connection->environment();
        // The script prints 500 info lines, each followed by a debug line, so 1000 lines in all.
        environment.builder.executable = talkativeSSH(home, 500);
        connection->setEnvironment(environment);
        // The card is made before connecting, so it starts empty and copies an empty string.
        LogCardModel card(detail.app.engine(), connection, detail.app.settings());
        QVERIFY(card.lines().empty());
        QCOMPARE(card.copyText(), QString());
        connection->connect();
        QTRY_VERIFY_WITH_TIMEOUT(!card.lines().empty() && card.lines().back().text == "line 500", 20'000);
        QCOMPARE(card.lines().size(), LogCardModel::limit);
        // The limit keeps the last 400 info lines, 101 through 500, and copyText joins them with
        // newlines.
        QCOMPARE(card.copyText(), linesFrom(101, 500, "line "));

        card.setShowsDetails(true);
        QCOMPARE(card.lines().size(), LogCardModel::limit);
        QCOMPARE(QString::fromStdString(card.lines().back().text), QStringLiteral("debug1: detail 500"));
        QCOMPARE(QString::fromStdString(card.lines().front().text), QStringLiteral("line 301"));
        // The setting is written to the conf file in the home folder, as a fresh AppSettings over
        // that file reads it back.
        QVERIFY(AppSettings(
                    std::make_unique<QSettings>(QString::fromStdString(home.folder.file("burrowlight.conf")),
                                                QSettings::IniFormat))
                    .logShowsDetails());

        // clear empties the card, and then the test disconnects and waits so the script does not
        // outlive the test.
        card.clear();
        QVERIFY(card.lines().empty());
        connection->disconnect();
        QTRY_COMPARE_WITH_TIMEOUT(connection->state(), TunnelState::disconnected(), 10'000);
    }
};

QTEST_MAIN(DetailContextTests)
#include "DetailContextTests.moc"
