// The program folder rules (portable, VARDEL_HOME, the user's data folder made at first use)
// and where the schemas are looked up.

#include "common/errors.h"
#include "shell/program_folder.h"
#include "shell/settings.h"
#include "xml/xml_validator.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "test_files.h"

using namespace vardel;
using namespace vardel::test;

// Declaring the metatype lets Rule be used as a QTest data column.
Q_DECLARE_METATYPE(vardel::ProgramFolder::Rule)

namespace {

// A schema that takes any NRSRoot: where it decides, the document passes.
const QByteArray kAnyRootSchema = "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">"
                                  "<xs:element name=\"NRSRoot\" type=\"xs:anyType\"/></xs:schema>";

// Builds a minimal NRSRoot document with one empty child, naming the given schema through
// noNamespaceSchemaLocation. This makes the validator look the schema up by that file name.
QByteArray documentNaming(const char *schema)
{
    return QByteArray("<NRSRoot xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                      "xsi:noNamespaceSchemaLocation=\"") +
           schema + "\"><Prazno/></NRSRoot>";
}

} // namespace

class TestProgramFolder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void rules_data()
    {
        QTest::addColumn<bool>("iniBesideProgram");
        QTest::addColumn<QString>("vardelHome"); // %T is the temporary folder
        QTest::addColumn<ProgramFolder::Rule>("rule");
        QTest::addColumn<QString>("path");

        using R = ProgramFolder::Rule;
        // A bin/VARDEL_BPD.ini makes the folder portable, so the program's own folder is used even
        // though VARDEL_HOME is set.
        QTest::newRow("portable: the INI beside the program wins over VARDEL_HOME")
            << true << "%T/doma" << R::Portable << "%T/bin";
        // The trailing slash of VARDEL_HOME is dropped from the resulting path.
        QTest::newRow("VARDEL_HOME") << false << "%T/doma/" << R::Environment << "%T/doma";
        // A relative VARDEL_HOME is resolved against the current working folder, not the
        // program's.
        QTest::newRow("VARDEL_HOME relative to the working folder")
            << false << "doma" << R::Environment << "%CWD%/doma";
        // A whitespace-only value falls through to the user data folder, data/Vardel under the
        // given data location.
        QTest::newRow("blank VARDEL_HOME counts as unset")
            << false << "  " << R::UserData << "%T/data/Vardel";
        QTest::newRow("user data folder") << false << "" << R::UserData << "%T/data/Vardel";
    }
    void rules()
    {
        QFETCH(bool, iniBesideProgram);
        QFETCH(QString, vardelHome);
        QFETCH(ProgramFolder::Rule, rule);
        QFETCH(QString, path);
        QTemporaryDir temp;
        // The expand lambda replaces the %T and %CWD% placeholders in both the inputs and the
        // expected paths.
        const auto expand = [&temp](QString text) {
            return text.replace(QStringLiteral("%T"), temp.path())
                .replace(QStringLiteral("%CWD%"), QDir::currentPath());
        };
        // The bin folder is always made. The INI, holding only a section header, is written only
        // for the portable row.
        QVERIFY(QDir(temp.path()).mkdir(QStringLiteral("bin")));
        if (iniBesideProgram)
            QVERIFY(writeAll(temp.filePath(QStringLiteral("bin/VARDEL_BPD.ini")), "[GnuPG]\r\n"));

        // The three inputs are the program folder, the VARDEL_HOME value and the data location, in
        // that order.
        const ProgramFolder folder = locateProgramFolder(
            {temp.filePath(QStringLiteral("bin")), expand(vardelHome), temp.filePath("data")});
        QCOMPARE(folder.rule, rule);
        QCOMPARE(folder.path, expand(path));
        // Locating changes nothing.
        QVERIFY(!QFileInfo::exists(temp.filePath(QStringLiteral("data"))));
        QVERIFY(!QFileInfo::exists(temp.filePath(QStringLiteral("doma"))));
    }

    // First use: the folder, its default INI (Windows-1250, both sections) and the folders the
    // INI names; the program then reads it without a message.
    void userFolderMadeAtFirstUse_data()
    {
        QTest::addColumn<ProgramFolder::Rule>("rule");
        QTest::newRow("user data folder") << ProgramFolder::Rule::UserData;
        QTest::newRow("VARDEL_HOME") << ProgramFolder::Rule::Environment;
    }
    void userFolderMadeAtFirstUse()
    {
        QFETCH(ProgramFolder::Rule, rule);
        QTemporaryDir temp;
        const QString path = temp.filePath(QStringLiteral("data/Vardel"));
        // The folder lies two levels below the temporary folder, so preparing it must also make
        // the missing data parent.
        prepareProgramFolder({path, rule});

        const QByteArray ini = readAll(path + QStringLiteral("/VARDEL_BPD.ini"));
        // The written INI must equal the default byte for byte.
        QCOMPARE(ini, defaultSettingsFile());
        QVERIFY(ini.contains("[Splo\x9ano]\r\n"));
        QVERIFY(ini.contains("[GnuPG]\r\nPath=\r\nUser=\r\nPassPhrase=\r\n"));
        // Both folders named by the default INI are made as well.
        QVERIFY(QFileInfo(path + QStringLiteral("/podpisane")).isDir());
        QVERIFY(QFileInfo(path + QStringLiteral("/arhiv")).isDir());

        QStringList messages;
        const MessageSink sink = [&messages](const QString &m) { messages << m; };
        // The same sink takes information and errors, so one empty list proves that neither kind
        // was reported.
        const Settings settings = loadSettings(path, sink, sink);
        QCOMPARE(messages, QStringList());
        QCOMPARE(settings.sigPath, QStringLiteral("podpisane/"));
        QCOMPARE(settings.xmlPath, QStringLiteral("arhiv/"));
    }

    // A folder in use keeps its INI byte for byte; a portable folder is never filled in.
    void existingFoldersAreLeftAlone()
    {
        QTemporaryDir temp;
        const QByteArray own = "[GnuPG]\r\nUser=janez\r\n[Splo\x9ano]\r\nSIGPath=sig\r\n";
        QVERIFY(writeAll(temp.filePath(QStringLiteral("VARDEL_BPD.ini")), own));
        // With an INI already present nothing is rewritten. The sig folder that this INI names is
        // not made either, because preparing does not act on its settings.
        prepareProgramFolder({temp.path(), ProgramFolder::Rule::Environment});
        QCOMPARE(readAll(temp.filePath(QStringLiteral("VARDEL_BPD.ini"))), own);
        QVERIFY(!QFileInfo::exists(temp.filePath(QStringLiteral("sig"))));

        QTemporaryDir portable;
        // Even an empty portable folder gets no INI and no subfolders.
        prepareProgramFolder({portable.path(), ProgramFolder::Rule::Portable});
        QCOMPARE(QDir(portable.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList());
    }

    void folderThatCannotBeMade()
    {
        QTemporaryDir temp;
        // A regular file stands where the parent folder would have to be.
        QVERIFY(writeAll(temp.filePath(QStringLiteral("datoteka")), "x"));
        const QString path = temp.filePath(QStringLiteral("datoteka/Vardel"));
        try {
            prepareProgramFolder({path, ProgramFolder::Rule::Environment});
            QFAIL("a folder under a file was accepted");
        } catch (const Exception &e) {
            // The thrown error's message must name the folder that could not be made.
            QVERIFY2(e.message().contains(path), qPrintable(e.message()));
        }
    }

    void installedSchemaFolder()
    {
        // The installed schema folder is share/vardel/schemas beside the program's bin folder.
        QCOMPARE(vardel::installedSchemaFolder(QStringLiteral("/usr/bin")),
                 QStringLiteral("/usr/share/vardel/schemas"));
        // The build tree has the same layout: the tests run from bin/.
        const QStringList folders = schemaFolders(QStringLiteral("/mapa/programa"));
        // The program folder comes first, then the installed folder. In the build tree the
        // installed folder really holds VARDEL2.xsd.
        QCOMPARE(folders.size(), 2);
        QCOMPARE(folders[0], QStringLiteral("/mapa/programa"));
        QVERIFY(QFileInfo(folders[1] + QStringLiteral("/VARDEL2.xsd")).isFile());
    }

    // The program folder's schema wins; without one the share folder's is used; a schema in
    // neither is reported under the program folder's name, with the folders searched.
    void schemasLookedUpInOrder()
    {
        QTemporaryDir withOwn;
        QVERIFY(writeAll(withOwn.filePath(QStringLiteral("VARDEL2.xsd")), kAnyRootSchema));
        // The program folder's own permissive schema is found first, so the document passes.
        QVERIFY(xml::SchemaValidator(schemaFolders(withOwn.path()))
                    .validate(documentNaming("VARDEL2.xsd"))
                    .ok);

        QTemporaryDir without;
        // The empty folder makes the validator fall back to the share folder's VARDEL2.xsd, which
        // rejects this document.
        const xml::ValidationResult shared = xml::SchemaValidator(schemaFolders(without.path()))
                                                 .validate(documentNaming("VARDEL2.xsd"));
        QVERIFY(!shared.ok);
        QCOMPARE(shared.errors.value(0),
                 QStringLiteral("Dokument ne ustreza shemi 'VARDEL2.xsd'."));

        const xml::ValidationResult missing = xml::SchemaValidator(schemaFolders(without.path()))
                                                  .validate(documentNaming("MANJKA.xsd"));
        QVERIFY(!missing.ok);
        // The first error names the missing schema under the program folder. The second lists the
        // folders that were searched.
        QCOMPARE(missing.errors.value(0),
                 QStringLiteral("Sheme '%1/MANJKA.xsd' ni mogoče prebrati.").arg(without.path()));
        QVERIFY2(missing.errors.value(1).contains(QStringLiteral("/share/vardel/schemas")),
                 qPrintable(missing.errors.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "tst_program_folder.moc"
