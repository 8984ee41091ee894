/*
 * Tests the editor's models without any widgets. It covers OptionsListModel rows built from a
 * TunnelDraft's options and the SSH option catalogue, ManualCache help lookups,
 * AdvancedFieldsModel's retry attempts, note and file fields, and the storedPath and pathFromText
 * helpers. Each test builds a TunnelDraft from Tunnel::created(), wraps it in a model, edits
 * through the model or through draft.editTunnel, and then checks both what the model reports and
 * what the draft's tunnel holds. The two helpers at the top fetch a catalogue entry by name and
 * turn the cache's callback into a blocking call.
 */
#include "Burrowlight/Core/ManualCache.h"
#include "Burrowlight/Models/AdvancedFieldsModel.h"
#include "Burrowlight/Models/FileChoice.h"
#include "Burrowlight/Models/OptionsListModel.h"

#include <QSignalSpy>
#include <QTest>

using namespace burrowlight;
using tunnelkit::Tunnel;

namespace {

// Returns a reference to the catalogue's own entry; the assert makes a misspelt name stop a debug
// build here rather than at the first use of the entry.
const tunnelkit::SSHOption& catalogue(const char* name) {
    const auto* entry = tunnelkit::SSHOptionCatalog::option(name);
    Q_ASSERT(entry);
    return *entry;
}

// The outer optional records whether the callback ran at all, and the inner one is the answer,
// which may itself be empty. The local receiver is handed to section and lives until this function
// returns.
std::optional<QString> helpFrom(ManualCache& cache, const QString& option) {
    QObject receiver;
    std::optional<std::optional<QString>> answer;
    cache.section(option, receiver, [&answer](std::optional<QString> text) { answer = std::move(text); });
    // qWaitFor keeps the event loop running, so the answer can arrive. It gives up after 60000 ms,
    // and qFatal then ends the whole test run rather than just this test.
    if (!QTest::qWaitFor([&] { return answer.has_value(); }, 60000)) {
        qFatal("the manual was never rendered");
    }
    return *answer;
}

} // namespace

class EditorModelsTests : public QObject {
    Q_OBJECT

  private slots:
    // Compression is a choice offering yes and no and shows "yes" before any value is set;
    // ServerAliveInterval gets an integer editor with an empty value.
    void choiceOptionOffersTheCatalogueValues() {
        TunnelDraft draft(Tunnel::created(), true);
        OptionsListModel options(draft);
        options.add(catalogue("Compression"));
        options.add(catalogue("ServerAliveInterval"));
        auto rows = options.rows();
        QCOMPARE(rows.size(), 2u);
        QCOMPARE(rows[0].editor, OptionsListModel::Row::Editor::choice);
        QCOMPARE(rows[0].choices, (QStringList{QStringLiteral("yes"), QStringLiteral("no")}));
        QCOMPARE(rows[0].value, QStringLiteral("yes"));
        QCOMPARE(rows[1].editor, OptionsListModel::Row::Editor::integer);
        QCOMPARE(rows[1].value, QString());

        // An imported value that is no choice stays, as the last item.
        draft.editTunnel([](Tunnel& tunnel) {
            // The imported name is lower case and its value is outside the catalogue's list: the
            // row still shows the catalogue's spelling while the draft keeps "compression", and
            // "maybe" is appended after yes and no.
            tunnel.options[0].name = "compression";
            tunnel.options[0].value = "maybe";
        });
        rows = options.rows();
        QCOMPARE(rows[0].name, QStringLiteral("Compression"));
        QCOMPARE(draft.tunnel().options[0].name, std::string("compression"));
        QCOMPARE(rows[0].choices.last(), QStringLiteral("maybe"));
    }

    // A host is set so that the option's value is the draft's only problem. "30s" is refused as
    // not a whole number, with the option's name wrapped in U+2068 and U+2069 isolate marks, and
    // "30" clears the problem.
    void numberOptionIsJudgedByTheDraft() {
        TunnelDraft draft(Tunnel::created(), true);
        draft.editTunnel([](Tunnel& tunnel) { tunnel.host = "example.com"; });
        OptionsListModel options(draft);
        const auto id = options.add(catalogue("ServerAliveInterval"));
        options.setValue(id, QStringLiteral("30s"));
        QCOMPARE(draft.problem(),
                 std::optional(QStringLiteral("\u2068ServerAliveInterval\u2069 needs a whole number.")));
        options.setValue(id, QStringLiteral("30"));
        QCOMPARE(draft.problem(), std::nullopt);
    }

    // ProxyCommand and LocalCommand are flagged as running programs, ConnectTimeout is not. An
    // option pushed straight into the tunnel with a name the catalogue lacks gets a null entry and
    // a plain text editor.
    void programOptionsWarnAndUnknownOnesAreText() {
        TunnelDraft draft(Tunnel::created(), true);
        OptionsListModel options(draft);
        options.add(catalogue("ProxyCommand"));
        options.add(catalogue("LocalCommand"));
        options.add(catalogue("ConnectTimeout"));
        draft.editTunnel([](Tunnel& tunnel) {
            tunnel.options.push_back({tunnelkit::Uuid::random(), "MadeUp", "1"});
        });
        const auto rows = options.rows();
        QVERIFY(rows[0].runsPrograms && rows[1].runsPrograms);
        QVERIFY(!rows[2].runsPrograms);
        QCOMPARE(rows[3].entry, nullptr);
        QCOMPARE(rows[3].editor, OptionsListModel::Row::Editor::text);
        QVERIFY(!rows[3].runsPrograms);
    }

    // The menu has 9 groups, the second being Keep-Alive. Running its first entry twice adds two
    // options with the same name but different ids, so removing the first by id leaves exactly the
    // second.
    void addMenuIsGroupedAndRemoveTakesOnlyThatRow() {
        TunnelDraft draft(Tunnel::created(), true);
        OptionsListModel options(draft);
        const Menu menu = options.addMenu();
        QCOMPARE(menu.size(), 9u);
        QCOMPARE(menu[1].title, QStringLiteral("Keep-Alive"));
        QCOMPARE(menu[1].entries.front().title, QStringLiteral("ServerAliveInterval"));
        menu[1].entries.front().run();
        menu[1].entries.front().run();
        QCOMPARE(draft.tunnel().options.size(), 2u);
        const auto second = draft.tunnel().options[1].id;
        options.remove(draft.tunnel().options[0].id);
        QCOMPARE(draft.tunnel().options.size(), 1u);
        QCOMPARE(draft.tunnel().options[0].id, second);
    }

    // The expected text is the installed manual's own sentence for Port. After this first lookup
    // the cache reports itself loaded, and an option the manual lacks answers nullopt.
    void helpComesFromTheInstalledManual() {
        ManualCache cache;
        QCOMPARE(helpFrom(cache, QStringLiteral("Port")),
                 std::optional(QStringLiteral(
                     "Specifies the port number to connect on the remote host. The default is 22.")));
        QVERIFY(cache.isLoaded());
        QCOMPARE(helpFrom(cache, QStringLiteral("NoSuchOption")), std::nullopt);
    }

    // A manual tool path that does not exist still brings the cache to its loaded state, and the
    // lookup answers nullopt.
    void missingManualStaysMissing() {
        ManualCache cache("/nonexistent/mandoc");
        QCOMPARE(helpFrom(cache, QStringLiteral("Port")), std::nullopt);
        QVERIFY(cache.isLoaded());
    }

    // All counts are read in the C locale. Turning reconnects off sets retryLimit to 0, and
    // turning it on again restores Tunnel::defaultRetryLimit, not the 3 typed before.
    void reconnectAttempts() {
        TunnelDraft draft(Tunnel::created(), true);
        AdvancedFieldsModel fields(draft);
        const QLocale c(QLocale::C);
        QVERIFY(fields.reconnects());
        QVERIFY(fields.setAttempts(QStringLiteral("3"), c));
        fields.setReconnects(false);
        QCOMPARE(draft.tunnel().retryLimit, 0);
        fields.setReconnects(true);
        QCOMPARE(draft.tunnel().retryLimit, Tunnel::defaultRetryLimit);

        // A negative count means none; a number too long for the field is refused, not wrapped.
        QVERIFY(fields.setAttempts(QStringLiteral("-5"), c));
        // A count of -5 is accepted, stored as 0 and turns reconnects off.
        QCOMPARE(draft.tunnel().retryLimit, 0);
        QVERIFY(!fields.reconnects());
        QVERIFY(fields.setAttempts(QStringLiteral("12"), c));
        // 4294967308 is 2^32 + 12, which wrapped to 32 bits would read 12. Refusing it here, while
        // retryLimit stays at the 12 set just before, shows it was not wrapped.
        QVERIFY(!fields.setAttempts(QStringLiteral("4294967308"), c));
        QVERIFY(!fields.setAttempts(QStringLiteral("99999999999999999999999"), c));
        QVERIFY(!fields.setAttempts(QStringLiteral("many"), c));
        QCOMPARE(draft.tunnel().retryLimit, 12);
        // In the Italian locale "." groups thousands, so "1.234" reads as 1234.
        QVERIFY(fields.setAttempts(QStringLiteral("1.234"), QLocale(QLocale::Italian)));
        QCOMPARE(draft.tunnel().retryLimit, 1234);
    }

    // The note is written a change at a time: the draft, the record it makes and its summary hold the
    // field's whole text in UTF-8 after any edit, in the field or elsewhere.
    void noteWrittenChangeByChangeIsTheWholeText() {
        // The draft is not new. Each call to typed replaces the whole field text and then checks
        // three things: the draft's note, the note of makeTunnel, and that the summary mentions a
        // note only when the trimmed text is not empty.
        TunnelDraft draft(Tunnel::created(), false);
        AdvancedFieldsModel fields(draft);
        // The emoji takes two QChars, a surrogate pair, so the left, mid and chopped offsets below
        // count UTF-16 units.
        const QString emoji = QStringLiteral("\U0001F600");
        QString text = QStringLiteral("caf\u00E9 ") + emoji + QStringLiteral(" \u4E2D");
        const auto typed = [&](const QString& now) {
            text = now;
            fields.setNote(text);
            QCOMPARE(draft.tunnel().note, text.toStdString());
            QCOMPARE(draft.makeTunnel().note, text.toStdString());
            QCOMPARE(draft.summary().contains(QStringLiteral("note")), !text.trimmed().isEmpty());
        };
        typed(text);
        typed(text + QLatin1Char('x'));
        typed(text.chopped(1));
        typed(QLatin1Char('>') + text);
        // The text is ">café 😀 中" here, so index 5 falls just before the old pair, and the new
        // emoji is inserted there whole.
        typed(text.left(5) + emoji + text.mid(5));
        typed(text.left(7) + QLatin1Char('y') + text.mid(7));
        typed(text.chopped(5) + QLatin1Char('z') + text.right(5));
        // Half of a pair changed, and halves left alone: each becomes U+FFFD, as whole writes make it.
        typed(text.left(6) + QChar(0xD83D) + QChar(0xDE01) + text.mid(8));
        // Dropping index 6 removes the new pair's high half, so the lone high half at index 5
        // joins the new low half and forms a valid pair again.
        typed(text.left(6) + text.mid(7));
        // This inserts a lone low half between 'a' and 'f', with nothing before it to pair with.
        typed(text.left(3) + QChar(0xDC00) + text.mid(3));
        // An edit from outside the field replaces the note, and the next typed call must build on
        // that text rather than on the field's last value.
        draft.editTunnel([](Tunnel& tunnel) { tunnel.note = "set elsewhere"; });
        typed(QStringLiteral("set elsewhere!"));
        // After the draft's changes are discarded, the remaining calls cover blank and empty
        // notes: "  " keeps its spaces in the draft but is left out of the summary, " x " is
        // included, and an empty text clears the note.
        draft.discardChanges();
        typed(QStringLiteral("  "));
        typed(QStringLiteral(" x "));
        typed(QString());
    }

    // A path counts as under home only when home is followed by a separator, so /home/ada2 keeps
    // its full form. Empty text gives no path, while whitespace is kept as typed.
    void filesUnderHomeAreStoredWithTilde() {
        const QString home = QStringLiteral("/home/ada");
        QCOMPARE(storedPath(QStringLiteral("/home/ada/.ssh/id_ed25519"), home),
                 QStringLiteral("~/.ssh/id_ed25519"));
        QCOMPARE(storedPath(QStringLiteral("/etc/ssh/key"), home), QStringLiteral("/etc/ssh/key"));
        QCOMPARE(storedPath(QStringLiteral("/home/ada2/key"), home), QStringLiteral("/home/ada2/key"));
        QCOMPARE(pathFromText(QString()), std::nullopt);
        QCOMPARE(pathFromText(QStringLiteral("  ")), std::optional<std::string>("  "));

        TunnelDraft draft(Tunnel::created(), true);
        AdvancedFieldsModel fields(draft);
        // Setting a file and then clearing it with empty text leaves identityFile as nullopt, not
        // as an empty string.
        fields.setFile(AdvancedFieldsModel::File::identity, pathFromText(QStringLiteral("~/k")));
        fields.setFile(AdvancedFieldsModel::File::identity, pathFromText(QString()));
        QCOMPARE(draft.tunnel().identityFile, std::nullopt);
    }
};

// The models need no widgets, so the test runs with a core application only.
QTEST_GUILESS_MAIN(EditorModelsTests)
#include "EditorModelsTests.moc"
