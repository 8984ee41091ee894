/*
 * Drives the real main window and its detail pages inside a throwaway application home. It covers
 * delayed focus, typing and saving through the unsaved bar, cancelling a note, very long hosts,
 * field heights in a tall monospace, cancelling a new tunnel, restoring from the trash, long words
 * and window width, and the log card's text. Most tests store tunnels in ThrowawayHome, build an
 * AppModel and a main window on it, select a tunnel through the window's state, and reach the
 * shown page with a dynamic_cast of view.detail().page(). Window bundles that setup, talkativeSSH
 * writes a script that stands in for ssh, and Monospace swaps the application's fixed font for one
 * test. initTestCase requires private buses and registers the settings defaults before any test
 * runs.
 */
#include "Burrowlight/Widgets/Detail/DetailParts.h"
#include "Burrowlight/Widgets/Detail/TrashedTunnelPage.h"
#include "Burrowlight/Widgets/Detail/TunnelDetail.h"
#include "Burrowlight/Widgets/Editor/AdvancedFields.h"
#include "Burrowlight/Widgets/Editor/HostField.h"
#include "Burrowlight/Widgets/MainWindow/MainWindowView.h"
#include "Burrowlight/Widgets/Style/EditorLook.h"
#include "PrivateBuses.h"
#include "ThrowawayAppHome.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>

using namespace burrowlight;
using ThrowawayHome = testing_support::ThrowawayAppHome;
using tunnelkit::Tunnel;
using tunnelkit::Uuid;

namespace {

// Builds a fresh tunnel whose host is derived from its name, so "web" gets the host
// "web.example.com".
Tunnel named(const std::string& name) {
    Tunnel tunnel = Tunnel::created();
    tunnel.name = name;
    tunnel.host = name + ".example.com";
    return tunnel;
}

// The main window with the real detail pages.
struct Window {
    // Members are initialised in declaration order, so home must stay first: app reads home's
    // settings, alerts and parts, and view is then built on app.
    ThrowawayHome& home;
    AppModel app{home.settings, home.alerts, home.parts()};
    // view takes its parts from parts() below, which supplies TunnelDetails, so selected tunnels
    // get the real detail pages.
    MainWindowView view{app, parts()};

    // The window is shown and exposed before any test touches it, so the visibility and focus
    // checks that follow reflect a real on-screen window.
    explicit Window(ThrowawayHome& home) : home(home) {
        view.resize(1100, 700);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }

    MainWindowParts parts() {
        MainWindowParts parts;
        parts.details = std::make_unique<TunnelDetails>();
        return parts;
    }

    // Returns null when the shown page is not a TunnelDetail, for example the empty pane or the
    // trashed page.
    TunnelDetail* detail() { return dynamic_cast<TunnelDetail*>(view.detail().page()); }
    // Replaces the whole selection with the single id.
    void select(const Uuid& id) { view.model().state().setSelection({id}); }
};

// Stands in for ssh: says `count` info lines, each followed by a debug line, then waits.
std::string talkativeSSH(const ThrowawayHome& home, int count) {
    // The script writes count pairs of lines to stderr, "line i" and then "debug1: detail i"; with
    // a count of 500 that makes 1000 lines. It then execs sleep 60, so the process stays alive
    // after the output.
    const std::string path = home.folder.file("talkative-ssh");
    // The temporary ofstream writes the script and closes the file at the end of this statement,
    // before its permissions are set.
    std::ofstream(path) << "#!/bin/sh\ni=1\nwhile [ $i -le " << count
                        << " ]; do echo \"line $i\" >&2; echo \"debug1: detail $i\" >&2; i=$((i+1)); done\n"
                           "exec sleep 60\n";
    // owner_all replaces the file's permissions with read, write and execute for the owner alone,
    // enough to launch it.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    return path;
}

// While it lives, the application's monospace is the font of `fileName`, as unpacked by
// scripts/install-deps --tests or installed by Debian's package.
class Monospace {
  public:
    // generic_ is the family Qt reports for the system fixed font. The unpacked test fonts are
    // tried before the system directory, and the first file found is added. If neither exists, id_
    // stays -1 and family_ ends up empty, so isInUse reports false.
    explicit Monospace(const QString& fileName)
        : generic_(QFontDatabase::systemFont(QFontDatabase::FixedFont).family()) {
        for (const QString& fonts : {QStringLiteral(TEST_FONTS_DIR "/usr/share/fonts/truetype/"),
                                     QStringLiteral("/usr/share/fonts/truetype/")}) {
            if (QFile::exists(fonts + fileName)) {
                id_ = QFontDatabase::addApplicationFont(fonts + fileName);
                break;
            }
        }
        family_ = QFontDatabase::applicationFontFamilies(id_).value(0);
        // Qt takes a substitute before what fontconfig makes of the generic name.
        QFont::insertSubstitution(generic_, family_);
    }
    // Both changes are undone, so the tests after this one get the usual monospace again.
    ~Monospace() {
        QFont::removeSubstitutions(generic_);
        QFontDatabase::removeApplicationFont(id_);
    }
    // Copying is deleted because every copy would remove the same substitution and application
    // font again in its destructor.
    Monospace(const Monospace&) = delete;
    Monospace& operator=(const Monospace&) = delete;

    // What the editor's fields take; the system font itself keeps what it found first.
    bool isInUse() const {
        // QFontInfo reports the family the editor's monospaced font actually resolves to, which
        // can differ from the family that was requested.
        return !family_.isEmpty() &&
               QFontInfo(editorLook::monospaced(QApplication::font())).family() == family_;
    }

  private:
    QString generic_;
    QString family_;
    int id_ = -1;
};

} // namespace

class TunnelDetailTests : public QObject {
    Q_OBJECT

  private slots:
    // Every test needs the private buses and the registered defaults, so a failure here stops the
    // suite before any window is built.
    void initTestCase() {
        QVERIFY2(testing_support::onPrivateBuses(), "run through tests/support/with-private-buses.sh");
        AppSettings::registerDefaults();
    }

    // The delayed focus must not reach a detail that another selection has already replaced.
    void aFocusRequestOutlivedByItsDetailTouchesNothing() {
        // edit(web.id) schedules a delayed focus on the name field. Switching to db before the
        // delay runs out must leave db's name field unfocused.
        ThrowawayHome home;
        const Tunnel web = named("web");
        const Tunnel db = named("db");
        home.storeTunnels({web, db});
        Window window(home);
        window.view.model().actions().edit(web.id);
        QVERIFY(window.detail());
        QCOMPARE(window.detail()->context().id(), web.id);
        QVERIFY(!window.app.drafts().focusRequest());
        window.select(db.id);
        QCOMPARE(window.detail()->context().id(), db.id);
        // focusDelay.count() is taken as milliseconds; waiting twice that long leaves room for the
        // timer to fire late.
        QTest::qWait(int(TunnelDetail::focusDelay.count()) * 2);
        QVERIFY(!window.detail()->header().nameField().hasFocus());

        window.view.model().actions().edit(db.id);
        // Editing db itself does focus its name field, and the context records Name as the current
        // focus.
        QTRY_VERIFY(window.detail()->header().nameField().hasFocus());
        QCOMPARE(window.detail()->context().focus().current(),
                 std::optional<EditorFocus>(editorFocus::Name{}));
    }

    // Each typed key reaches the draft at once. While changes are unsaved, the bar is shown and
    // the connect button is disabled.
    void typingEditsTheDraftAndTheBarSavesIt() {
        ThrowawayHome home;
        const Tunnel web = named("web");
        home.storeTunnels({web});
        Window window(home);
        window.select(web.id);
        TunnelDetail& detail = *window.detail();
        QVERIFY(!detail.unsavedBar().isVisible());
        QLineEdit& name = detail.header().nameField();
        name.setFocus();
        QTest::keyClicks(&name, " 2");
        QCOMPARE(detail.context().draft().tunnel().name, std::string("web 2"));
        QVERIFY(detail.unsavedBar().isVisible());
        QCOMPARE(detail.unsavedBar().title().text(), QStringLiteral("Unsaved Changes"));
        QVERIFY(!detail.header().connectButton().isEnabled());

        // Return saves only while the search field does not have the keyboard.
        window.view.model().state().setSearchFocused(true);
        // With the search field marked as focused, Return saves nothing, so the controller still
        // holds "web".
        QTest::keyClick(&name, Qt::Key_Return);
        QCOMPARE(window.app.controller().tunnel(web.id)->name, std::string("web"));
        window.view.model().state().setSearchFocused(false);
        QTest::keyClick(&name, Qt::Key_Return);
        QCOMPARE(window.app.controller().tunnel(web.id)->name, std::string("web 2"));
        QVERIFY(!detail.unsavedBar().isVisible());
        QVERIFY(detail.header().connectButton().isEnabled());
    }

    // Cancel, by its key or pressed by a screen reader, takes back what the note has the keyboard for;
    // a name saved afterwards leaves the note as it was saved.
    void cancelTakesBackTheNoteBeingTyped() {
        // Each round types " more" into the note, cancels, and then saves a change to the name.
        // The stored note must still be "saved", which shows that the cancelled text did not stay
        // in the draft.
        ThrowawayHome home;
        Tunnel web = named("web");
        web.note = "saved";
        home.storeTunnels({web});
        AppModel app{home.settings, home.alerts, home.parts()};
        // makeMainWindowView builds the window with its default parts, unlike the Window struct
        // above.
        const auto window = makeMainWindowView(app);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->model().state().setSelection({web.id});
        TunnelDetail& detail = *dynamic_cast<TunnelDetail*>(window->detail().page());
        // The advanced section holding the note opens only once its toggle is checked; the toggle
        // is found by its visible text.
        for (auto* toggle : detail.findChildren<QToolButton*>()) {
            if (toggle->text() == QStringLiteral("Advanced")) {
                toggle->setChecked(true);
            }
        }
        QPlainTextEdit& note = detail.findChild<AdvancedFields*>()->note();
        QLineEdit& name = detail.header().nameField();
        // The two cancel paths are the Escape key in the note and an accessibility press on the
        // unsaved bar's cancel button.
        const std::function<void()> cancels[] = {
            [&note] { QTest::keyClick(&note, Qt::Key_Escape); },
            [&detail] {
                QAccessible::queryAccessibleInterface(&detail.unsavedBar().cancelButton())
                    ->actionInterface()
                    ->doAction(QAccessibleActionInterface::pressAction());
            },
        };
        for (const auto& cancel : cancels) {
            note.setFocus();
            note.moveCursor(QTextCursor::End);
            QTest::keyClicks(&note, " more");
            QCOMPARE(detail.context().draft().tunnel().note, std::string("saved more"));
            cancel();
            // QTRY_COMPARE waits, so the field may be restored after further events rather than at
            // once.
            QTRY_COMPARE(note.toPlainText(), QStringLiteral("saved"));

            name.setFocus();
            QTest::keyClicks(&name, "!");
            detail.unsavedBar().prominentSaveButton().click();
            QCOMPARE(app.controller().tunnel(web.id)->note, std::string("saved"));
            QCOMPARE(note.toPlainText(), QStringLiteral("saved"));
        }
    }

    // A server longer than a line edit holds by default shows whole; saved with another field
    // edited, it stays as it was, and with its last letter replaced, only that letter differs.
    void aHugeServerIsKeptWhole() {
        // 100,000 letters is far beyond QLineEdit's default maxLength of 32767, so the first
        // comparison checks the field received the host uncut.
        ThrowawayHome home;
        Tunnel huge = named("huge");
        huge.host = std::string(100'000, 'h');
        home.storeTunnels({huge});
        AppModel app{home.settings, home.alerts, home.parts()};
        const auto window = makeMainWindowView(app);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->model().state().setSelection({huge.id});
        TunnelDetail& detail = *dynamic_cast<TunnelDetail*>(window->detail().page());
        QLineEdit& server = detail.findChild<HostField*>()->edit();
        QCOMPARE(server.text().size(), qsizetype(huge.host.size()));
        const auto stored = [&] { return app.controller().tunnel(huge.id).value(); };

        for (auto* toggle : detail.findChildren<QToolButton*>()) {
            if (toggle->text() == QStringLiteral("Advanced")) {
                toggle->setChecked(true);
            }
        }
        QPlainTextEdit& note = detail.findChild<AdvancedFields*>()->note();
        note.setFocus();
        QTest::keyClicks(&note, "prod");
        detail.unsavedBar().prominentSaveButton().click();
        QCOMPARE(stored().note, std::string("prod"));
        // Saving only a note must write back the host exactly as stored, all 100,000 letters.
        QCOMPARE(stored().host, huge.host);

        server.setFocus();
        // end(false) moves the cursor to the end without selecting. Backspace then removes the
        // last h and "x" takes its place, giving 99,999 h followed by x.
        server.end(false);
        QTest::keyClick(&server, Qt::Key_Backspace);
        QTest::keyClicks(&server, "x");
        detail.unsavedBar().prominentSaveButton().click();
        QCOMPARE(stored().host, std::string(99'999, 'h') + 'x');
    }

    // Bottom-aligned, the User, Server and Port captions stand on one line only while the three
    // fields are as tall, also in a monospace taller than the text; a new tunnel's too.
    void theServerRowIsOneHeightInATallMonospace() {
        // The test needs a monospace taller than the text font; when Noto Sans Mono cannot be
        // loaded it is skipped rather than run with the system font.
        const Monospace monospace(QStringLiteral("noto/NotoSansMono-Regular.ttf"));
        if (!monospace.isInUse()) {
            QSKIP("Noto Sans Mono is neither unpacked by scripts/install-deps --tests nor installed");
        }
        ThrowawayHome home;
        const Tunnel web = named("web");
        home.storeTunnels({web});
        AppModel app{home.settings, home.alerts, home.parts()};
        const auto window = makeMainWindowView(app);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The same check runs first for the stored tunnel and then for a newly created one, each
        // on its own page.
        for (const bool isNew : {false, true}) {
            if (isNew) {
                window->model().createNewTunnel();
            } else {
                window->model().state().setSelection({web.id});
            }
            TunnelDetail& detail = *dynamic_cast<TunnelDetail*>(window->detail().page());
            QVERIFY(detail.context().draft().isNew() == isNew);
            const QWidget& server = *detail.findChild<HostField*>();
            // QTRY_COMPARE waits for the layout to settle before the heights are compared.
            QTRY_COMPARE(server.height(), detail.header().userField().height());
            QCOMPARE(detail.header().portField().height(), server.height());
        }
    }

    void theNewTunnelCancelsAway() {
        // A new tunnel's page has its own bar title and shows no connect button, no host warning
        // and no log card.
        ThrowawayHome home;
        Window window(home);
        window.view.model().createNewTunnel();
        TunnelDetail* detail = window.detail();
        QVERIFY(detail);
        QCOMPARE(detail->unsavedBar().title().text(), QStringLiteral("New tunnel, not saved yet"));
        QVERIFY(!detail->header().connectButton().isVisible());
        QVERIFY(!detail->header().hostWarning().isVisible());
        QVERIFY(!detail->logCard());
        detail->unsavedBar().cancelButton().click();
        // Cancelling removes the new draft. The selection then empties and the detail pane falls
        // back to its empty kind.
        QTRY_VERIFY(!window.app.drafts().newTunnel());
        QVERIFY(window.view.model().state().selection().empty());
        QCOMPARE(window.view.detail().pane().kind, DetailPane::Kind::empty);
    }

    void theTrashedPageRestores() {
        // The tunnel was deleted 30 hours ago. The trash must be chosen in the sidebar before
        // selecting it, or the trashed page would not be shown.
        ThrowawayHome home;
        Tunnel gone = named("gone");
        gone.note = "old";
        gone.deletedAt = tunnelkit::currentDate() - std::chrono::hours(30);
        home.storeTunnels({gone});
        Window window(home);
        window.view.model().state().setSidebar(SidebarItem::trash());
        window.select(gone.id);
        auto* page = dynamic_cast<TrashedTunnelPage*>(window.view.detail().page());
        QVERIFY(page);
        QCOMPARE(page->name().text(), QStringLiteral("gone"));
        QVERIFY(page->noteSection().isVisible());
        // The tunnel has no forwards, so the page has no forward rows.
        QCOMPARE(page->forwardRows().size(), size_t(0));
        page->restoreButton().click();
        // After restore, the controller no longer counts the tunnel as trashed.
        QVERIFY(!window.app.controller().tunnel(gone.id)->isTrashed());
    }

    // A word longer than any line, in a name, a server, a forward or a note, breaks between its
    // letters: selected, live or deleted, such a tunnel leaves the window as narrow as it could be.
    void aLongWordWidensNoWindow() {
        // Each tunnel gets one local forward from localhost:8080 to its host's port 80, and the
        // same text as both its note and the forward's note. The 150-letter name also carries over
        // into the host.
        ThrowawayHome home;
        const std::string word(150, 'w');
        const auto withNoteAndForward = [](Tunnel tunnel, const std::string& text) {
            tunnel.note = text;
            tunnel.forwards = {tunnelkit::Forward::make(Uuid::random(), tunnelkit::Forward::Kind::local, true,
                                                        tunnelkit::Endpoint::tcp("localhost", 8080),
                                                        tunnelkit::Endpoint::tcp(tunnel.host, 80), text)};
            return tunnel;
        };
        const Tunnel brief = withNoteAndForward(named("web"), "web");
        const Tunnel wordy = withNoteAndForward(named(word), word);
        Tunnel trashedBrief = brief;
        Tunnel trashedWordy = wordy;
        // The trashed copies get fresh ids, so four distinct tunnels are stored, two live and two
        // in the trash.
        for (Tunnel* trashed : {&trashedBrief, &trashedWordy}) {
            trashed->id = Uuid::random();
            trashed->deletedAt = tunnelkit::currentDate();
        }
        home.storeTunnels({brief, wordy, trashedBrief, trashedWordy});
        Window window(home);
        // Shows the tunnel in the sidebar list it belongs to, selects it, lets the layout update,
        // and returns the least width the window can take.
        const auto leastWidthWith = [&](const Tunnel& tunnel) {
            window.view.model().state().setSidebar(tunnel.deletedAt ? SidebarItem::trash()
                                                                    : SidebarItem::all());
            window.select(tunnel.id);
            QApplication::processEvents();
            return window.view.minimumSizeHint().width();
        };
        // Equal least widths mean the long word adds nothing to how narrow the window can be, both
        // for live and for trashed tunnels.
        QCOMPARE(leastWidthWith(wordy), leastWidthWith(brief));
        QCOMPARE(leastWidthWith(trashedWordy), leastWidthWith(trashedBrief));
        // Read and selected as it is.
        auto* page = dynamic_cast<TrashedTunnelPage*>(window.view.detail().page());
        // The last call left the trashed wordy tunnel on screen. Its name label and its accessible
        // name both hold the whole word.
        QVERIFY(page);
        QCOMPARE(page->name().text(), QString::fromStdString(word));
        QCOMPARE(QAccessible::queryAccessibleInterface(&page->name())->text(QAccessible::Name),
                 QString::fromStdString(word));
    }

    // The card's text follows the model as lines come, leave from the top and the details switch, and
    // what is selected across lines is what the clipboard gets.
    void theLogIsOneTextToSelectAndCopy() {
        // The log card is built straight on a LogCardModel rather than through the window, with
        // the connection's executable replaced by the script that writes 500 line pairs.
        ThrowawayHome home;
        const Tunnel web = named("web");
        home.storeTunnels({web});
        AppModel app{home.settings, home.alerts, home.parts()};
        const auto connection = app.engine().connection(web.id);
        auto environment = connection->environment();
        environment.builder.executable = talkativeSSH(home, 500);
        connection->setEnvironment(environment);
        LogCardModel model(app.engine(), connection, app.settings());
        LogCard card(model);
        card.resize(500, 260);
        card.show();
        LogLines& lines = card.lines();
        connection->connect();
        // This waits up to 20 seconds for the last info line to reach the model.
        QTRY_VERIFY_WITH_TIMEOUT(!model.lines().empty() && model.lines().back().text == "line 500", 20'000);
        QTRY_COMPARE(lines.toPlainText(), model.copyText());
        QVERIFY(lines.toPlainText().startsWith(QStringLiteral("line 101\n")));
        QCOMPARE(lines.verticalScrollBar()->value(), lines.verticalScrollBar()->maximum());

        // Clicking details adds the debug lines, so the text now ends with the last debug line.
        card.details().click();
        QTRY_COMPARE(lines.toPlainText(), model.copyText());
        QVERIFY(lines.toPlainText().endsWith(QStringLiteral("\ndebug1: detail 500")));

        // The selection runs from the start over two more blocks to the end of the third, so
        // Ctrl+C must copy the first three lines of copyText. Their indices are 0 to 2, as section
        // takes them.
        QTextCursor selection = lines.textCursor();
        selection.movePosition(QTextCursor::Start);
        selection.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, 2);
        selection.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        lines.setTextCursor(selection);
        lines.setFocus();
        QTest::keyClick(&lines, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), model.copyText().section(QLatin1Char('\n'), 0, 2));

        // Clearing the model empties the view. The connection is then shut down, waiting up to 10
        // seconds for the disconnected state.
        model.clear();
        QTRY_VERIFY(lines.toPlainText().isEmpty());
        connection->disconnect();
        QTRY_COMPARE_WITH_TIMEOUT(connection->state(), tunnelkit::TunnelState::disconnected(), 10'000);
    }
};

// These tests create widgets, so they need a full application rather than the GUI-less main used
// for the models.
QTEST_MAIN(TunnelDetailTests)
#include "TunnelDetailTests.moc"
