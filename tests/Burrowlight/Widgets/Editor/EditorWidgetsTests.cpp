/*
 * Tests the editor's widgets against a TunnelDraft, mostly as a user would operate them. It covers
 * forward rows and their footnotes, fields that show values coming from elsewhere, note wrapping,
 * elided field text, text with tens of thousands of combining marks, host aliases, the editor
 * sections and the options help popup. One end-to-end test edits every field, saves, reads the
 * stored file back, connects to a local test server and checks the session facts. The helpers
 * retype, leave and choose stand in for keys, focus changes and menu clicks. The widgets write
 * into the draft as keys arrive, so tests read draft.tunnel() right after typing.
 */
#include "Burrowlight/Core/ManualCache.h"
#include "Burrowlight/Models/MainWindowModel.h"
#include "Burrowlight/Widgets/Detail/AddForwardButtons.h"
#include "Burrowlight/Widgets/Editor/AdvancedFields.h"
#include "Burrowlight/Widgets/Editor/EditorSections.h"
#include "Burrowlight/Widgets/Editor/FieldText.h"
#include "Burrowlight/Widgets/Editor/FileField.h"
#include "Burrowlight/Widgets/Editor/ForwardEditorRow.h"
#include "Burrowlight/Widgets/Editor/HostField.h"
#include "Burrowlight/Widgets/Editor/OptionsList.h"
#include "Burrowlight/Widgets/MainWindow/WindowDialogs.h"
#include "Burrowlight/Widgets/Shell/VerbatimText.h"
#include "LoopbackNetwork.h"
#include "PrivateBuses.h"
#include "ThrowawayAppHome.h"
#include "TunnelKit/TunnelConnection.h"
#include "TunnelKit/TunnelStore.h"

#include <QAccessible>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <filesystem>

using namespace burrowlight;
using ThrowawayHome = testing_support::ThrowawayAppHome;
using tunnelkit::Endpoint;
using tunnelkit::Forward;
using tunnelkit::Tunnel;
using Field = ForwardDraft::Field;

namespace {

// Types into a field as a user does: select what is there, then one key at a time.
void retype(QLineEdit& field, const QString& text) {
    // Focus comes first, so the key events reach this field. Select-all followed by Backspace
    // clears the old text before the new text goes in one key at a time.
    field.setFocus();
    field.selectAll();
    QTest::keyClick(&field, Qt::Key_Backspace);
    QTest::keyClicks(&field, text);
}

// Sends a focus-out straight to the widget without moving real focus, so the field reacts as if
// the user had tabbed away.
void leave(QWidget& field) {
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&field, &out);
}

// Emitting aboutToShow first lets a menu fill in its entries before they are searched. Each part
// of the slash-separated path must match an entry's text exactly: an entry with a submenu is
// entered, any other entry is triggered. A missing entry aborts the whole run.
void choose(QMenu& menu, const QString& path) {
    QMenu* current = &menu;
    emit current->aboutToShow();
    const QStringList steps = path.split(QLatin1Char('/'));
    for (const QString& step : steps) {
        const auto actions = current->actions();
        const auto found =
            std::ranges::find_if(actions, [&](QAction* action) { return action->text() == step; });
        if (found == actions.end()) {
            qFatal("no menu entry %s", qPrintable(step));
        }
        if ((*found)->menu()) {
            current = (*found)->menu();
        } else {
            (*found)->trigger();
        }
    }
}

} // namespace

class EditorWidgetsTests : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        QVERIFY2(testing_support::onPrivateBuses(), "run through tests/support/with-private-buses.sh");
        AppSettings::registerDefaults();
    }

    // A new local forward row shows no footnote at first, and its address field is hidden.
    void forwardRowShowsMissingValuesOnlyOnceLeft() {
        TunnelDraft draft(Tunnel::created(), true);
        ForwardEditorRow row(draft, draft.addForward(Forward::Kind::local), {});
        row.show();
        QCOMPARE(row.footnote(), QString());
        QVERIFY(row.field(Field::listenPort).isVisible());
        QVERIFY(!row.field(Field::address).isVisible());
        // Leaving the empty listen port names the missing value in the footnote and outlines only
        // that field.
        leave(row.field(Field::listenPort));
        QCOMPARE(row.footnote(), QStringLiteral("Port on This Computer: the port is missing."));
        QVERIFY(row.field(Field::listenPort).property("outlined").toBool());
        QVERIFY(!row.field(Field::targetPort).property("outlined").toBool());

        // Typing the target port also fills the empty listen port with 5432, and the footnote then
        // describes the whole forward.
        retype(row.field(Field::targetPort), QStringLiteral("5432"));
        QCOMPARE(row.field(Field::listenPort).text(), QStringLiteral("5432"));
        QCOMPARE(row.footnote(),
                 QStringLiteral("Connect to localhost:5432 on this computer to reach localhost:5432 "
                                "as if you were on the server."));
        // Read out as it says, not with what holds each host to its port.
        QVERIFY(std::ranges::any_of(row.findChildren<QLabel*>(), [&row](QLabel* label) {
            // Some visible label's accessible name equals the footnote exactly.
            return label->isVisible() &&
                   QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name) == row.footnote();
        }));
        // Choosing the SOCKS kind hides the target host field and renames the kind button.
        choose(*row.kindMenu().menu(), QStringLiteral("SOCKS on This Computer"));
        QVERIFY(!row.field(Field::targetHost).isVisible());
        QCOMPARE(row.kindMenu().text(), QStringLiteral("SOCKS on This Computer"));
    }

    // A value the draft gets from elsewhere shows in the field the user is in; what they type
    // there stays as typed.
    void aFocusedFieldShowsWhatTheDraftGetsFromElsewhere() {
        // The row and the advanced fields share one draft in one active window, so keyboard focus
        // and Tab behave as they would on the detail page.
        TunnelDraft draft(Tunnel::created(), true);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* row = new ForwardEditorRow(draft, draft.addForward(Forward::Kind::local), {}, &window);
        auto* fields = new AdvancedFields(draft, ManualCache::shared(), QDir::homePath(), {}, &window);
        layout->addWidget(row);
        layout->addWidget(fields);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));

        retype(row->field(Field::targetHost), QStringLiteral("10.0.0.5:5432"));
        QTest::keyClick(&row->field(Field::targetHost), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), &row->field(Field::targetPort));
        QCOMPARE(row->field(Field::targetHost).text(), QStringLiteral("10.0.0.5"));
        QCOMPARE(row->field(Field::targetPort).text(), QStringLiteral("5432"));

        retype(fields->attempts(), QStringLiteral("1000"));
        QCOMPARE(draft.tunnel().retryLimit, 1000);
        // While the user is in the attempts field, it keeps the digits as typed.
        QCOMPARE(fields->attempts().text(), QStringLiteral("1000")); // not "1,000" under the cursor
    }

    // The note wraps anywhere only while it holds a word too long for any line; the spaces after a
    // word are no part of it.
    void theNoteWrapsAnywhereOnlyAroundAWordLongerThanAnyLine() {
        // The lambda sets the whole note and reports whether it wraps anywhere. A run of 999
        // letters is not long enough, 1001 spaces are not a word, and 1001 letters anywhere in the
        // note are.
        TunnelDraft draft(Tunnel::created(), true);
        AdvancedFields fields(draft, ManualCache::shared(), QDir::homePath(), {});
        const auto wrapsAnywhere = [&fields](const QString& note) {
            fields.note().setPlainText(note);
            return fields.note().wordWrapMode() == QTextOption::WrapAnywhere;
        };
        QVERIFY(!wrapsAnywhere(QString(999, QLatin1Char('w')) + QStringLiteral("  then words")));
        QVERIFY(!wrapsAnywhere(QString(1001, QLatin1Char(' ')) + QStringLiteral("words")));
        QVERIFY(wrapsAnywhere(QStringLiteral("words then ") + QString(1001, QLatin1Char('w'))));

        // Typing on another line leaves the long word where it was; taking it away ends it.
        QVERIFY(wrapsAnywhere(QString(1001, QLatin1Char('w')) + QStringLiteral("\nwords")));
        // Appending " more" to the second line keeps the long first word, so wrapping anywhere
        // stays on. Replacing the first line with "short" removes the word and brings back
        // word-boundary wrapping.
        QTextCursor cursor(fields.note().document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertText(QStringLiteral(" more"));
        QCOMPARE(fields.note().wordWrapMode(), QTextOption::WrapAnywhere);
        cursor.movePosition(QTextCursor::Start);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        cursor.insertText(QStringLiteral("short"));
        QCOMPARE(fields.note().wordWrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
    }

    // While the user is elsewhere, a field ends a text too long for it in "…", where a line edit
    // would cut it anywhere; up to there it shows as the line edit shows it.
    void aFieldEndsATooLongTextInAnEllipsisWhileTheUserIsElsewhere() {
        // The server text is 156 characters: four copies of a 39-character host and comma. The
        // window is 240 pixels wide. bound goes through fieldText with a no-op handler, while
        // plain is a bare line edit with its cursor at 0, so it shows the start of the text.
        QWidget window;
        QVBoxLayout layout(&window);
        QLineEdit bound;
        QLineEdit plain;
        QPushButton elsewhere;
        layout.addWidget(&bound);
        layout.addWidget(&plain);
        layout.addWidget(&elsewhere);
        const QString server = QStringLiteral("bastion-eu-west-1.internal.example.com,").repeated(4);
        fieldText::bind(bound, [](const QString&) {});
        fieldText::show(bound, server);
        plain.setText(server);
        plain.setCursorPosition(0);
        window.resize(240, window.sizeHint().height());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Focus moves to the button, so the bound field is one the user is not in.
        elsewhere.setFocus();

        const QImage elided = bound.grab().toImage();
        const QImage whole = plain.grab().toImage();
        QVERIFY(elided != whole);
        // The two pictures differ overall, but their left halves match pixel for pixel, so the
        // ellipsis only changes the right end.
        const QRect start(0, 0, elided.width() / 2, elided.height());
        QCOMPARE(elided.copy(start), whole.copy(start));
    }

    // A letter with tens of thousands of marks shows with a few of them; what is typed goes into
    // the whole text, and a copy or a screen reader gets all of it.
    void aCraftedCharacterShowsBoundedAndEditsTheWholeText() {
        // One letter 'a' carries 50,000 combining acute accents (U+0301). The note is the same
        // text followed by a no-break space, "c", CR LF and "d".
        const QString marks(50000, QChar(0x0301));
        Tunnel crafted = Tunnel::created();
        crafted.jumpHosts = (QStringLiteral("a") + marks).toStdString();
        // What a document would make of a no-break space and a CR stays as it was, too.
        const QString rest = QStringLiteral("\u00a0c\r\nd");
        crafted.note = crafted.jumpHosts + rest.toStdString();
        TunnelDraft draft(crafted, false);
        AdvancedFields fields(draft, ManualCache::shared(), QDir::homePath(), {});
        fields.show();
        QVERIFY(QTest::qWaitForWindowExposed(&fields));
        const auto note = [&draft] { return QString::fromStdString(draft.tunnel().note); };
        const auto jumpHosts = [&draft] { return QString::fromStdString(draft.tunnel().jumpHosts); };

        QPlainTextEdit& noteField = fields.note();
        QLineEdit& jumpHostsField = fields.jumpHosts();
        // Both fields show fewer than 100 characters, yet the accessibility text interface returns
        // the draft's whole values.
        QVERIFY(noteField.toPlainText().size() < 100);
        QVERIFY(jumpHostsField.text().size() < 100);
        const auto read = [](QWidget& field) {
            QAccessibleTextInterface& read = *QAccessible::queryAccessibleInterface(&field)->textInterface();
            return read.text(0, read.characterCount());
        };
        QCOMPARE(read(noteField), note());
        QCOMPARE(read(jumpHostsField), jumpHosts());

        noteField.setFocus();
        noteField.moveCursor(QTextCursor::End);
        // Keys typed at either end of the note go into the draft's full text, marks included.
        QTest::keyClick(&noteField, Qt::Key_B);
        QCOMPARE(note(), QStringLiteral("a") + marks + rest + QStringLiteral("b"));
        noteField.moveCursor(QTextCursor::Start);
        QTest::keyClick(&noteField, Qt::Key_X);
        QCOMPARE(note(), QStringLiteral("xa") + marks + rest + QStringLiteral("b"));
        noteField.selectAll();
        noteField.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), note());
        QTextCursor letter = noteField.textCursor();
        // Selecting from position 1 by one character takes 'a' together with all its marks.
        // Backspace removes all of them, leaving "x", the rest and "b".
        letter.setPosition(1);
        letter.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        noteField.setTextCursor(letter);
        QTest::keyClick(&noteField, Qt::Key_Backspace);
        QCOMPARE(note(), QStringLiteral("x") + rest + QStringLiteral("b"));

        jumpHostsField.setFocus();
        jumpHostsField.end(false);
        QTest::keyClick(&jumpHostsField, Qt::Key_B);
        QCOMPARE(jumpHosts(), QStringLiteral("a") + marks + QStringLiteral("b"));
        // The jump hosts field behaves the same way: typing at the end and at position 1 edits the
        // whole value, and a copy gets all of it.
        jumpHostsField.setCursorPosition(1);
        QTest::keyClick(&jumpHostsField, Qt::Key_X);
        QCOMPARE(jumpHosts(), QStringLiteral("ax") + marks + QStringLiteral("b"));
        jumpHostsField.selectAll();
        jumpHostsField.copy();
        QCOMPARE(QGuiApplication::clipboard()->text(), jumpHosts());
        // With the text "ax", the marks and "b", a selection from 1 of length size - 2 covers "x"
        // and every mark. Delete therefore leaves "ab".
        jumpHostsField.setSelection(1, static_cast<int>(jumpHostsField.text().size()) - 2);
        QTest::keyClick(&jumpHostsField, Qt::Key_Delete);
        QCOMPARE(jumpHosts(), QStringLiteral("ab"));
        QCOMPARE(read(jumpHostsField), jumpHosts());
        // Ctrl+Z restores the whole deleted run in the draft.
        QTest::keyClick(&jumpHostsField, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(jumpHosts(), QStringLiteral("ax") + marks + QStringLiteral("b"));
    }

    void everyFieldEditedSavedAndConnected() {
        ThrowawayHome home;
        // A test SSH server is started, and the stored tunnel comes from its client. The draft is
        // opened for that saved tunnel.
        home.startServer();
        Tunnel saved = home.client->tunnel({});
        home.storeTunnels({saved});
        AppModel app(home.settings, home.alerts, home.parts());
        const auto draft = app.drafts().draft(saved.id, app.controller().tunnel(saved.id));
        QVERIFY(draft);
        const QString homeDirectory = QString::fromStdString(home.client->home());

        QWidget window;
        HostAliases aliases(home.settings, homeDirectory);
        HostField host(*draft, aliases, {}, &window);
        retype(host.edit(), QStringLiteral("127.0.0.1"));

        // A free loopback port is used for listening, so the later connection can bind it. The
        // target is port 9 on 127.0.0.1.
        const int listenPort = testing_support::freeLoopbackPort();
        const auto forwardId = draft->addForward(Forward::Kind::local);
        ForwardEditorRow row(*draft, forwardId, {}, &window);
        retype(row.field(Field::listenPort), QString::number(listenPort));
        retype(row.field(Field::targetHost), QStringLiteral("127.0.0.1"));
        retype(row.field(Field::targetPort), QStringLiteral("9"));
        retype(row.noteField(), QStringLiteral("discard"));

        const QString logFile = QString::fromStdString(home.folder.file("tunnel.log"));
        AdvancedFields fields(*draft, ManualCache::shared(), homeDirectory, {}, &window);
        window.show();
        // Typed values that are later cleared must leave no trace in the stored tunnel.
        retype(fields.jumpHosts(), QStringLiteral("bastion.example.com"));
        retype(fields.jumpHosts(), QString()); // a jump host this test's server can't be
        retype(fields.identityFile().edit(), QString::fromStdString(home.server->clientKeyPath()));
        retype(fields.certificateFile().edit(), QStringLiteral("~/.ssh/none-cert.pub"));
        retype(fields.certificateFile().edit(), QString());
        retype(fields.tags(), QStringLiteral("work, db"));
        fields.pinned().click();
        fields.connectsAtLaunch().click();
        // "-3" turns reconnects off and hides the attempts field. Checking reconnects again shows
        // the field, and 7 is then typed.
        retype(fields.attempts(), QStringLiteral("-3"));
        QVERIFY(!fields.reconnects().isChecked());
        QVERIFY(!fields.attempts().isVisible());
        fields.reconnects().click();
        retype(fields.attempts(), QStringLiteral("7"));
        retype(fields.logFile().edit(), logFile);
        // Two options are added through their menu paths. The first row's line edit gets 30, and
        // the second row's two-item box is set to "no".
        choose(*fields.options().addButton().menu(), QStringLiteral("Keep-Alive/ServerAliveInterval"));
        choose(*fields.options().addButton().menu(), QStringLiteral("Connection/Compression"));
        retype(*fields.options().row(0)->findChild<QLineEdit*>(), QStringLiteral("30"));
        auto& compression = *fields.options().row(1)->findChild<QComboBox*>();
        QCOMPARE(compression.count(), 2);
        compression.setCurrentText(QStringLiteral("no"));
        fields.note().setFocus();
        QTest::keyClicks(&fields.note(), QStringLiteral("nightly"));
        QCOMPARE(draft->problem(), std::nullopt);

        // The stored file is read back from disk and must hold one tunnel equal to the one built
        // field by field below. The tags "work, db" are expected as the sorted list db, work.
        QVERIFY(draft->save(app.controller(), app.configHosts(), false));
        const auto stored = tunnelkit::TunnelStore(home.applicationSupport() + "/tunnels.json").load();
        QVERIFY(stored.has_value());
        QCOMPARE(stored.value().size(), 1u);

        Tunnel expected = saved;
        expected.host = "127.0.0.1";
        expected.forwards = {Forward::make(forwardId, Forward::Kind::local, true,
                                           Endpoint::tcp("localhost", listenPort),
                                           Endpoint::tcp("127.0.0.1", 9), "discard")};
        expected.options = {{draft->tunnel().options[0].id, "ServerAliveInterval", "30"},
                            {draft->tunnel().options[1].id, "Compression", "no"}};
        expected.tags = {"db", "work"};
        expected.note = "nightly";
        expected.isPinned = true;
        expected.connectsAtLaunch = true;
        expected.retryLimit = 7;
        expected.logFile = logFile.toStdString();
        // The file keeps whole seconds only, so createdAt is taken from what was stored. On a
        // mismatch, both tunnels are encoded into the failure message.
        expected.createdAt = stored.value().front().createdAt; // the file keeps whole seconds
        QVERIFY2(stored.value().front() == expected,
                 tunnelkit::TunnelStore::encode({stored.value().front(), expected}).c_str());

        // This waits up to 30 seconds to connect. The log line starting with "$ " is the launched
        // command, and it must contain both options and the listen port. The log file must also
        // appear.
        app.controller().connect({saved.id});
        const auto connection = app.controller().connection(saved.id);
        QTRY_VERIFY_WITH_TIMEOUT(connection->state().isConnected(), 30000);
        const auto launched = std::ranges::find_if(
            connection->log(), [](const auto& line) { return line.text.starts_with("$ "); });
        QVERIFY(launched != connection->log().end());
        for (const std::string& part : std::vector<std::string>{"ServerAliveInterval=30", "Compression=no",
                                                                std::to_string(listenPort)}) {
            QVERIFY2(launched->text.find(part) != std::string::npos, launched->text.c_str());
        }
        QTRY_VERIFY(std::filesystem::exists(logFile.toStdString()));

        // The session's facts as ssh reported them.
        WindowDialogs dialogs(window);
        // The session section is built on a DetailContext for the same draft. Every label and
        // verbatim value in it is gathered, and the list must include "Signed In With" and
        // "publickey".
        MainWindowModel mainWindow(app, dialogs);
        DetailContext context(app, mainWindow.actions(), draft, WindowSources::of(app.controller()));
        auto session = EditorSections().sessionSection(context);
        session->setParent(&window);
        session->show();
        QStringList facts;
        for (auto* label : session->findChildren<QLabel*>()) {
            facts << label->text();
        }
        for (auto* value : session->findChildren<VerbatimText*>()) {
            facts << value->text();
        }
        QVERIFY2(facts.contains(QStringLiteral("Signed In With")) &&
                     facts.contains(QStringLiteral("publickey")),
                 qPrintable(facts.join(QLatin1Char('|'))));
        // Copied, the server's key is exactly what ssh said, however it is broken on screen.
        const auto values = session->findChildren<VerbatimText*>();
        // The server key is found by its accessible name. Copying it must yield exactly the host
        // key ssh reported.
        const auto key = std::ranges::find_if(
            values, [](auto* value) { return value->accessibleName() == QStringLiteral("Server Key"); });
        QVERIFY(key != values.end());
        (*key)->selectAll();
        (*key)->copy();
        QCOMPARE(QGuiApplication::clipboard()->text(),
                 QString::fromStdString(*connection->session().hostKey));
        // Assistive technology reads the facts and the command as they are, not as they are wrapped.
        auto command = EditorSections().sshCommandSection(context);
        command->setParent(&window);
        // For every value in the session and command sections, accessibility reads its text
        // unwrapped. The command section holds exactly one value.
        const auto read = [](VerbatimText& text) {
            QAccessibleTextInterface& read = *QAccessible::queryAccessibleInterface(&text)->textInterface();
            return read.text(0, read.characterCount());
        };
        QCOMPARE(read(**key), QString::fromStdString(*connection->session().hostKey));
        QVERIFY(read(**key).contains(QStringLiteral("SHA256:")));
        const auto commands = command->findChildren<VerbatimText*>();
        QCOMPARE(commands.size(), 1);
        for (auto* value : values + commands) {
            QVERIFY(!value->text().isEmpty());
            QCOMPARE(read(*value), value->text());
        }
        app.controller().disconnect({saved.id});
    }

    // The config lists web and db under one Host line. The second line's pattern and negation are
    // not offered, so only web and db appear once the aliases load.
    void serverFieldOffersTheConfigAliasesWhileTheSettingIsOn() {
        ThrowawayHome home;
        const QString homeDirectory = QString::fromStdString(home.folder.file("home"));
        std::filesystem::create_directories(home.folder.file("home/.ssh"));
        QVERIFY(tunnelkit::writeFileAtomically(home.folder.file("home/.ssh/config"),
                                               "Host web db\n  HostName 10.0.0.5\nHost *.internal !bad\n"));
        TunnelDraft draft(Tunnel::created(), true);
        HostAliases aliases(home.settings, homeDirectory);
        QStringList picked;
        HostField field(draft, aliases, [&picked](const QString& alias) { picked << alias; });
        QTRY_COMPARE(aliases.aliases(), (QStringList{QStringLiteral("web"), QStringLiteral("db")}));
        QVERIFY(!field.aliasesButton().isHidden());
        // The menu's button never makes the field taller than the fields in a row with it.
        QCOMPARE(field.sizeHint().height(), field.edit().sizeHint().height());
        // Choosing db sets the draft's host and the field's text, and calls the callback once.
        choose(*field.aliasesButton().menu(), QStringLiteral("db"));
        QCOMPARE(draft.tunnel().host, std::string("db"));
        QCOMPARE(field.edit().text(), QStringLiteral("db"));
        QCOMPARE(picked, QStringList{QStringLiteral("db")});

        // Turning the setting off empties the aliases at once and hides the button; turning it on
        // again loads the two aliases back after events.
        home.settings.setUsesSSHConfig(false);
        QVERIFY(aliases.aliases().isEmpty());
        QVERIFY(field.aliasesButton().isHidden());
        home.settings.setUsesSSHConfig(true);
        QTRY_COMPARE(aliases.aliases().size(), 2);
    }

    void sectionsFollowTheDraft() {
        ThrowawayHome home;
        AppModel app(home.settings, home.alerts, home.parts());
        QWidget page;
        WindowDialogs dialogs(page);
        MainWindowModel window(app, dialogs);
        Tunnel template_ = Tunnel::created();
        // A new tunnel is begun through the app's drafts, and its forwards and command sections
        // are parented to one page.
        const auto id = app.drafts().beginNewTunnel(template_);
        DetailContext context(app, window.actions(), app.drafts().draft(id),
                              WindowSources::of(app.controller()));
        EditorSections sections;
        auto forwards = sections.forwardsSection(context);
        auto command = sections.sshCommandSection(context);
        forwards->setParent(&page);
        command->setParent(&page);
        const auto texts = [&forwards] {
            QStringList shown;
            for (auto* label : forwards->findChildren<QLabel*>()) {
                shown << label->text();
            }
            return shown;
        };
        // A new tunnel starts with one blank forward row and no host. The ExplicitShowHide
        // attribute together with isHidden shows the command section hid itself, rather than
        // simply never having been shown.
        QCOMPARE(forwards->findChildren<ForwardEditorRow*>().size(),
                 1); // a new tunnel starts with a blank one
        // Nor has it a host, so no command: the section hid itself.
        QVERIFY(command->testAttribute(Qt::WA_WState_ExplicitShowHide) && command->isHidden());
        // Removing the only row leaves the forwards section showing its empty-state text.
        forwards->findChild<ForwardEditorRow*>()->model().remove();
        QVERIFY(texts().contains(QStringLiteral("No forwards. The tunnel only keeps the connection open.")));

        QMenu& other = forwards->findChild<AddForwardButtons*>()->otherMenu();
        // With no item active, Up moves to the last entry and Return triggers it. A remote dynamic
        // forward is added, and focus goes to its listen port.
        other.popup(QPoint());
        QTest::keyClick(&other, Qt::Key_Up); // the last kind
        QTest::keyClick(&other, Qt::Key_Return);
        // QTRY_COMPARE waits until only one row is left, since the removed row goes away later.
        QTRY_COMPARE(forwards->findChildren<ForwardEditorRow*>().size(), 1); // the removed one goes later
        const auto rows = forwards->findChildren<ForwardEditorRow*>();
        QCOMPARE(context.focus().current(),
                 std::optional<EditorFocus>(editorFocus::Forward{rows[0]->model().id(), Field::listenPort}));
        QCOMPARE(rows[0]->model().forward().kind, Forward::Kind::remoteDynamic);
        rows[0]->model().setListenPort(QStringLiteral("1080"));
        // Setting the listen port keeps the same row widgets.
        QCOMPARE(forwards->findChildren<ForwardEditorRow*>(), rows); // the row and what it knows stay

        // The rows' column becomes narrow at 739 pixels and is not narrow at 740. The page and
        // section are sized around that column: 28 extra for the section, and 40 more for the
        // page.
        page.resize(739 + 2 * 14 + 40, 600);
        forwards->resize(739 + 2 * 14, 300);
        page.show();
        forwards->show();
        auto* column = rows[0]->parentWidget();
        column->resize(739, 300);
        QVERIFY(rows[0]->isNarrow());
        column->resize(740, 300);
        QVERIFY(!rows[0]->isNarrow());

        // Giving the draft a host shows the command section, and its command ends with that host.
        context.draft().editTunnel([](Tunnel& tunnel) { tunnel.host = "db.example.com"; });
        QVERIFY(!command->isHidden());
        QVERIFY(command->findChild<VerbatimText*>()->text().endsWith(QStringLiteral("db.example.com")));
    }

    void helpPopupShowsTheManualsWords() {
        TunnelDraft draft(Tunnel::created(), true);
        ManualCache manual;
        OptionsList list(draft, manual);
        // The help button of the ConnectTimeout row is named for the option. Clicking it opens a
        // popup, which waits up to 60 seconds for the manual and then shows its text.
        choose(*list.addButton().menu(), QStringLiteral("Connection/ConnectTimeout"));
        list.show();
        auto* help = list.row(0)->findChild<QToolButton*>();
        QVERIFY(help);
        QCOMPARE(help->accessibleName(), QStringLiteral("About ConnectTimeout"));
        help->click();
        QVERIFY(list.help());
        QTRY_VERIFY_WITH_TIMEOUT(list.help()->isLoaded(), 60000);
        QVERIFY2(list.help()->text().startsWith(QStringLiteral("Specifies the timeout (in seconds)")),
                 qPrintable(list.help()->text()));
    }
};

// Runs every slot above under a full QApplication, since the tests create widgets.
QTEST_MAIN(EditorWidgetsTests)
#include "EditorWidgetsTests.moc"
