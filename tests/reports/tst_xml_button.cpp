// The "XML" button: the notices, the file in the program's folder, the counter, and errors in
// the standard error box.

#include "reports_fixture.h"

#include <QDir>
#include <QTest>

using namespace vardel;
using namespace vardel::test;

namespace {

QStringList exportedFiles(const ReportsFixture &f)
{
    return QDir(f.folder.path()).entryList({QStringLiteral("KALIN01_*")}, QDir::Files, QDir::Name);
}

} // namespace

class TestXmlButton : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void validDocumentAdvancesTheCounter()
    {
        ReportsFixture f;
        QVERIFY(f.saveNewHeader(QStringLiteral("Kapitalska ustreznost")));
        f.answerCell({1, 1, QStringLiteral("1234,5")});
        f.t.mPorAdd->trigger();
        f.dialogs.press(QStringLiteral("Ok"));
        f.t.Button1->click();
        QCOMPARE(f.dialogs.shown().last().text, QStringLiteral("XML generiran!"));
        const QString name = QStringLiteral("KALIN01_1234567_0001_%1.xml").arg(thisYear2());
        QCOMPARE(exportedFiles(f), QStringList{name});
        QCOMPARE(fileCounter(f.db), QStringLiteral("2"));
        QFile file(QDir(f.folder.path()).filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();
        QVERIFY(
            xml.contains("<CAReferencnaStevilkaPorocila>CAP00001</CAReferencnaStevilkaPorocila>"));
        QVERIFY(xml.contains("<StevilcnaVrednost>1234.5</StevilcnaVrednost>"));
        // The next export takes the next number; a later write block still works.
        f.dialogs.press(QStringLiteral("Ok"));
        f.t.Button1->click();
        QCOMPARE(exportedFiles(f).size(), 2);
        QCOMPARE(fileCounter(f.db), QStringLiteral("3"));
    }

    void invalidDocumentIsKeptAsBadWithItsReason()
    {
        ReportsFixture f;
        // A column whose value kind the document cannot carry: its cell has no value element.
        f.db.exec(QStringLiteral("INSERT INTO NRS_STOLPCI VALUES (1, 9, 'Neznano', 'XVrednost')"));
        // Cells stored beforehand for the number the group will propose; the tab lists them.
        f.db.exec(
            QStringLiteral("INSERT INTO NRS_DOG_DETAILS VALUES ('%1', 1, 1, 1, 9, null, null, "
                           "'x', 0)")
                .arg(dayText(0)));
        QVERIFY(f.saveNewHeader(QStringLiteral("Kapitalska ustreznost")));
        f.dialogs.press(QStringLiteral("Ok"));
        f.t.Button1->click();
        const QString notice = f.dialogs.shown().last().text;
        QVERIFY2(notice.startsWith(QStringLiteral("XML ni v redu!\nvrstica ")), qPrintable(notice));
        QCOMPARE(exportedFiles(f),
                 QStringList{QStringLiteral("KALIN01_1234567_0001_%1.bad").arg(thisYear2())});
        QCOMPARE(fileCounter(f.db), QStringLiteral("1"));
        // The session is free for the next write: saving a cell works.
        f.answerCell({2, 2, QStringLiteral("naprej")});
        f.t.mPorAdd->trigger();
        QCOMPARE(
            f.db.scalar(QStringLiteral("select VREDNOST_T from NRS_DOG_DETAILS where IDVRSTICE=2")),
            QStringLiteral("naprej"));
    }

    void failedCheckWritesNothing()
    {
        ReportsFixture f;
        // A number cell without a number cannot be written as a decimal.
        f.db.exec(
            QStringLiteral("INSERT INTO NRS_DOG_DETAILS VALUES ('%1', 1, 1, 1, 1, null, null, "
                           "null, 0)")
                .arg(dayText(0)));
        QVERIFY(f.saveNewHeader(QStringLiteral("Kapitalska ustreznost")));
        f.dialogs.press(QStringLiteral("OK"));
        f.t.Button1->click();
        QCOMPARE(f.dialogs.shown().size(), 1);
        QVERIFY(!f.dialogs.shown().last().text.isEmpty());
        QVERIFY(exportedFiles(f).isEmpty());
        QCOMPARE(fileCounter(f.db), QStringLiteral("1"));
    }
};

QTEST_MAIN(TestXmlButton)
#include "tst_xml_button.moc"
