/*
 * Checks that a line edit bound through fieldText tells accessibility events at positions in the
 * whole stored text, not in the shorter text it shows. The hear handler records text inserts,
 * removals and caret moves for only the object in listenedTo, appending them to heard. The test
 * points listenedTo at its field, clears heard once setup is done, then types, erases and moves
 * the caret. initTestCase skips when there is no X server and waits for the accessibility bridge
 * to become active.
 */
#include "Burrowlight/Widgets/Editor/FieldText.h"

#include <QAccessible>
#include <QLineEdit>
#include <QTest>
#include <vector>

using namespace burrowlight;

namespace {

// One told event; position is -1 for a caret move, which has no change position or text.
struct Heard {
    QAccessible::Event type;
    int position;
    QString text;
    int caret;
};

std::vector<Heard> heard;
QObject* listenedTo = nullptr;

void hear(QAccessibleEvent* event) {
    // Events from other widgets, such as the probe, are ignored.
    if (event->object() != listenedTo) {
        return;
    }
    if (event->type() == QAccessible::TextInserted) {
        // The type was checked first, so the cast matches the event's class.
        const auto& inserted = static_cast<const QAccessibleTextInsertEvent&>(*event);
        heard.push_back(
            {event->type(), inserted.changePosition(), inserted.textInserted(), inserted.cursorPosition()});
    } else if (event->type() == QAccessible::TextRemoved) {
        const auto& removed = static_cast<const QAccessibleTextRemoveEvent&>(*event);
        heard.push_back(
            {event->type(), removed.changePosition(), removed.textRemoved(), removed.cursorPosition()});
    } else if (event->type() == QAccessible::TextCaretMoved) {
        heard.push_back(
            {event->type(), -1, {}, static_cast<const QAccessibleTextCursorEvent&>(*event).cursorPosition()});
    }
}

} // namespace

class FieldTextAccessibleTests : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        if (qEnvironmentVariableIsSet("BURROWLIGHT_NO_X_SERVER")) {
            QSKIP(qPrintable(QStringLiteral("no X server for the accessibility bridge: ") +
                             qEnvironmentVariable("BURROWLIGHT_NO_X_SERVER")));
        }
        // Before any field is bound: what the fields tell passes here instead of to the bridge.
        QAccessible::installUpdateHandler(&hear);
        QLineEdit probe;
        probe.show();
        // Fails after 10 seconds with the hint if the bridge never becomes active.
        QTRY_VERIFY2_WITH_TIMEOUT(QAccessible::isActive(),
                                  "run through tests/support/with-accessibility-bus.sh under an X server",
                                  10'000);
    }

    // A screen reader hears of an edit and of the caret at the places of the whole text, which
    // the field's own differ from by the marks it does not show.
    void editsAndTheCaretAreToldInTheWholeText() {
        // Whole text is 52 units: "a", 50 combining marks, "b".
        const QString name = QStringLiteral("a") + QString(50, QChar(0x0301)) + QStringLiteral("b");
        QLineEdit field;
        listenedTo = &field;
        fieldText::bind(field, [](const QString&) {});
        fieldText::show(field, name);
        field.show();
        field.setFocus();
        field.end(false);
        // Drops what showing, focusing and moving to the end told.
        heard.clear();

        QTest::keyClick(&field, Qt::Key_X);
        QTest::keyClick(&field, Qt::Key_Backspace);
        // Shown place 32 stands before "b", whole place 51, since the field hides some marks.
        field.setCursorPosition(32);
        QCOMPARE(heard.front().type, QAccessible::TextInserted);
        QCOMPARE(heard.front().position, 52);
        QCOMPARE(heard.front().text, QStringLiteral("x"));
        const auto removed = std::ranges::find(heard, QAccessible::TextRemoved, &Heard::type);
        QVERIFY(removed != heard.end());
        QCOMPARE(removed->position, 52);
        // Every told caret lies between 51 and 53, so none is told at a shown-text place.
        QVERIFY(std::ranges::all_of(heard,
                                    [](const Heard& told) { return told.caret >= 51 && told.caret <= 53; }));
        QCOMPARE(heard.back().type, QAccessible::TextCaretMoved);
        QCOMPARE(heard.back().caret, 51);
        listenedTo = nullptr;
    }
};

QTEST_MAIN(FieldTextAccessibleTests)
#include "FieldTextAccessibleTests.moc"
