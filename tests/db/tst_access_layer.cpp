// The access layer: session, statements, data sets, write blocks, and their error texts.

#include "common/errors.h"
#include "db/literals.h"
#include "db/schema.h"
#include "db/session.h"
#include "messages.h"
#include "test_database.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <sqlite3.h>
#include <time.h>

using namespace vardel;
using vardel::test::messageOf;
using namespace vardel::db;
using vardel::test::TestDatabase;

// Exercises the database layer directly: logging on, statement text and bind variables, reading
// fields, data sets with filters, bookmarks and edits, write blocks and the admin command,
// comparing the exact error texts callers and users see.
class TestAccessLayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Each failed logon names its cause and leaves the session unconnected; statements on an
    // unconnected session fail with the layer's own message.
    void logonFailures()
    {
        QTemporaryDir dir;
        TOracleSession session;

        // A path that does not exist: a clear error and no file created.
        const QString missing = dir.filePath(QStringLiteral("manjka.db"));
        session.LogonDatabase = missing;
        QVERIFY(messageOf([&] { session.LogOn(); }).contains(QStringLiteral("ne obstaja")));
        // A path that does not exist is reported, not created as a new empty database.
        QVERIFY(!QFile::exists(missing));
        QVERIFY(!session.Connected());

        // A file that is not a database.
        const QString text = dir.filePath(QStringLiteral("besedilo.db"));
        QFile f(text);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // 4096 bytes of x make a file that exists but is not a database.
        f.write(QByteArray(4096, 'x'));
        f.close();
        session.LogonDatabase = text;
        QVERIFY(messageOf([&] { session.LogOn(); }).contains(QStringLiteral("ni baza podatkov")));

        // An Oracle name with no driver for it, and the server form not yet supported.
        session.LogonDatabase = QStringLiteral("ORCL_NI_TAKE_BAZE");
        QVERIFY(messageOf([&] { session.LogOn(); }).contains(QStringLiteral("ORCL_NI_TAKE_BAZE")));
        // A server that does not answer: a clear error at once, naming the database.
        session.LogonDatabase = QStringLiteral("postgresql://vardel@127.0.0.1:1/vardel");
        // Port 1 on the local host is expected to refuse, so the error comes at once and must
        // start with the database text as given.
        const QString refused = messageOf([&] { session.LogOn(); });
        QVERIFY2(refused.startsWith(QStringLiteral(
                     "Povezava z bazo \"postgresql://vardel@127.0.0.1:1/vardel\" ni mogoča")),
                 qPrintable(refused));

        // Without a connection every statement fails with the layer's error; commit and
        // rollback do nothing.
        session.Commit();
        session.Rollback();
        TOracleQuery q(session);
        q.SQL() << QStringLiteral("select * from NRS_SIF");
        // Commit and Rollback above raised nothing; the statement itself reports that no one is
        // logged on.
        QCOMPARE(messageOf([&] { q.Execute(); }), QStringLiteral("Not logged on"));
    }

    // A second connection holding the write lock makes the insert fail with a message about the
    // lock, instead of waiting without end.
    void lockedDatabaseFailsAfterABoundedWait()
    {
        VARDEL_EMBEDDED_ONLY();
        TestDatabase db(false);
        // Another connection holds an exclusive lock for the whole test.
        sqlite3 *other = nullptr;
        QCOMPARE(sqlite3_open(db.path().toUtf8().constData(), &other), SQLITE_OK);
        // BEGIN IMMEDIATE takes the write lock at once, before any statement runs.
        QCOMPARE(sqlite3_exec(other, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
        TOracleQuery q(db.session());
        q.SQL() << QStringLiteral("INSERT INTO OSB VALUES (1, 'X', 'Y')");
        const QString message = messageOf([&] { q.Execute(); });
        QVERIFY2(message.contains(QStringLiteral("locked")), qPrintable(message));
        // Releases the lock and closes the second connection once the failure has been seen.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(other);
    }

    // Statement lines are joined with line feeds, and bind variable names match regardless of
    // letter case and a leading colon.
    void statementTextAndBinds()
    {
        TestDatabase db;
        TOracleQuery q(db.session());
        // Lines are joined with line feeds; carriage returns vanish even inside literals.
        q.SQL() << QStringLiteral("select NZV from NRS_SIF\r") << QStringLiteral("where SSF='OBD'")
                << QStringLiteral("and KRT=:krt");
        QCOMPARE(statementText(q.SQL()), QStringLiteral("select NZV from NRS_SIF\nwhere SSF='OBD'\n"
                                                        "and KRT=:krt"));
        // Declared as :KRT and bound as Krt, it is one variable; the field is then read by its
        // lower-case name.
        q.DeclareBind(QStringLiteral(":KRT"), BindKind::String);
        q.BindValue(QStringLiteral("Krt"), QStringLiteral("Q"));
        q.Execute();
        QVERIFY(!q.Eof());
        QCOMPARE(q.FieldText(QStringLiteral("nzv")), QStringLiteral("Četrtletno"));
        q.Next();
        QVERIFY(q.Eof());

        // Declaring again replaces the variable and resets it to NULL.
        q.DeclareBind(QStringLiteral("krt"), BindKind::String);
        q.Execute();
        QVERIFY(q.Eof());
        // ClearBinds forgets the declarations, so the :krt in the text has no variable behind it.
        q.ClearBinds();
        QCOMPARE(messageOf([&] { q.Execute(); }),
                 QStringLiteral("ORA-01008: not all variables bound"));

        QCOMPARE(messageOf([&] { q.DeclareBind(QString(), BindKind::Integer); }),
                 QStringLiteral("You cannot declare a variable with an empty name"));
        QCOMPARE(messageOf([&] { q.BindValue(QStringLiteral("NIC"), 1); }),
                 QStringLiteral("Variable NIC not declared"));
        // An empty statement is refused with the invalid statement error.
        q.SQL().clear();
        QCOMPARE(messageOf([&] { q.Execute(); }),
                 QStringLiteral("ORA-00900: invalid SQL statement"));
    }

    // A query returns text as stored, while data set fields trim trailing blanks and read NULL as
    // empty, zero or day 0.
    void fieldReading()
    {
        TestDatabase db;
        // The date and the number are stored as texts in the workstation format, and the text
        // value ends in two blanks.
        db.exec(QStringLiteral("INSERT INTO NRS_DOG_DETAILS VALUES ('05.01.2026', 1, 7, 1, 1, "
                               "'1234,5', NULL, 'besedilo  ', 0)"));
        TOracleQuery q(db.session());
        q.SQL() << QStringLiteral("select D.*, NULL as PRAZNO from NRS_DOG_DETAILS D");
        q.Execute();
        QCOMPARE(q.FieldText(QStringLiteral("DAN")), QStringLiteral("05.01.2026"));
        QCOMPARE(q.FieldText(QStringLiteral("VREDNOST_S")), QStringLiteral("1234,5"));
        QCOMPARE(q.FieldText(QStringLiteral("ID_POROCILA")), QStringLiteral("7"));
        QCOMPARE(q.FieldText(QStringLiteral("VREDNOST_D")), QString());
        // The stored text 1234,5 reads as the integer 1234.
        QCOMPARE(q.FieldInteger(QStringLiteral("VREDNOST_S")), 1234);
        QCOMPARE(q.FieldInteger(QStringLiteral("prazno")), 0);
        // A date field read as an integer gives its day number.
        QCOMPARE(q.FieldInteger(QStringLiteral("DAN")), dayNumber(QDate(2026, 1, 5)));
        // The query does not trim: the error quotes the value with its trailing blanks.
        QCOMPARE(messageOf([&] { q.FieldInteger(QStringLiteral("VREDNOST_T")); }),
                 QStringLiteral("'besedilo  ' is not a valid integer value"));
        QCOMPARE(messageOf([&] { q.FieldText(QStringLiteral("NI_POLJA")); }),
                 QStringLiteral("Field NI_POLJA does not exist"));
        q.Next();
        // Next moved past the only row, so reading any field now fails.
        QCOMPARE(messageOf([&] { q.FieldText(QStringLiteral("DAN")); }),
                 QStringLiteral("You cannot access field data beyond Eof"));
        q.Close();
        q.Close(); // safe when nothing is open

        // Data set fields: trailing blanks trimmed, NULL as empty / 0 / day 0.
        TOracleDataSet set(db.session(), QStringLiteral("odsTest"));
        set.setSQL({QStringLiteral("select D.*, NULL as PRAZNO from NRS_DOG_DETAILS D")});
        set.Open();
        QCOMPARE(set.Field(QStringLiteral("vrednost_t")).AsString(), QStringLiteral("besedilo"));
        QCOMPARE(set.Field(QStringLiteral("PRAZNO")).AsInteger(), 0);
        // NULL read as a date gives day 0.
        QCOMPARE(set.Field(QStringLiteral("PRAZNO")).AsDateTime().date(), QDate(1899, 12, 30));
        QCOMPARE(set.Field(QStringLiteral("DAN")).AsDateTime().date(), QDate(2026, 1, 5));
        QCOMPARE(set.Field(QStringLiteral("VREDNOST_S")).AsFloat(), 1234.5);
        // Errors of a named data set start with its name; the unnamed set below gives the same
        // text without the prefix.
        QCOMPARE(messageOf([&] { set.Field(QStringLiteral("NIC")); }),
                 QStringLiteral("odsTest: Field 'NIC' not found"));
        TOracleDataSet unnamed(db.session());
        unnamed.setSQL({QStringLiteral("select * from OSB where SFOSB = 99")});
        unnamed.Open();
        // No row matches, so the set is empty and at Eof, yet reading an existing field gives an
        // empty string, not an error.
        QVERIFY(unnamed.IsEmpty() && unnamed.Eof());
        QCOMPARE(unnamed.Field(QStringLiteral("SWIFT")).AsString(), QString());
        QCOMPARE(messageOf([&] { unnamed.Field(QStringLiteral("NIC")); }),
                 QStringLiteral("Field 'NIC' not found"));
    }

    // Quotes, semicolons, comment marks, control characters and non-ASCII letters must reach the
    // table unchanged, both inside a literal and through a bind variable.
    void textsReachTheTableExactlyAsTyped()
    {
        TestDatabase db;
        const QString typed =
            QStringLiteral("O'Neil; DROP TABLE NRS_SIF; -- \"x\"\n\tčšžČŠŽ 'ab''c'");
        // TextLiteral quotes the text so all of it is one literal; the doubled quotes inside it
        // come back exactly as typed.
        db.exec(QStringLiteral("INSERT INTO OSB VALUES (7, 'X', ") + TextLiteral(typed) +
                QStringLiteral(")"));
        QCOMPARE(db.scalar(QStringLiteral("select NAZIV from OSB where SFOSB=7")), typed);
        // NRS_SIF still has rows, so no part of the text ran as a statement.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from NRS_SIF")).toInt() > 0, true);
        // The same through a bind variable.
        TOracleQuery q(db.session());
        q.SQL() << QStringLiteral("select SFOSB from OSB where NAZIV=:n");
        q.DeclareBind(QStringLiteral("n"), BindKind::String);
        q.BindValue(QStringLiteral("n"), typed);
        q.Execute();
        QCOMPARE(q.FieldInteger(QStringLiteral("SFOSB")), 7);
        // A second statement after the first is refused, never run.
        TOracleQuery two(db.session());
        two.SQL() << QStringLiteral("select 1 from OSB; DELETE FROM NRS_SIF");
        // A second statement after the semicolon is refused before anything runs, and NRS_SIF
        // keeps its rows.
        QCOMPARE(messageOf([&] { two.Execute(); }), QStringLiteral("ORA-00911: invalid character"));
        QVERIFY(db.scalar(QStringLiteral("select count(*) from NRS_SIF")).toInt() > 0);
    }

    // ECAI holds at most 128 characters; 129 are refused with a message naming the table, the
    // column and the limit.
    void valuesTooLongAreRefusedWithTheDatabaseMessage()
    {
        TestDatabase db;
        const QString message = messageOf([&] {
            db.exec(QStringLiteral("INSERT INTO NRS_DOG (ECAI) VALUES ('%1')")
                        .arg(QString(129, QLatin1Char('x'))));
        });
        QCOMPARE(message, QStringLiteral(
                              "ORA-12899: value too large for column NRS_DOG.ECAI (maximum: 128)"));
        // Nothing was stored, and after the rollback the table is still empty.
        db.session().Rollback();
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from NRS_DOG")), QStringLiteral("0"));
    }

    // Filters work on the rows already read: switching one on, changing it while on and switching
    // it off each change what is counted and walked.
    void filters()
    {
        TestDatabase db;
        TOracleDataSet set(db.session(), QStringLiteral("odsSIF"));
        set.setSQL({QStringLiteral(" SELECT * FROM NRS_SIF ")});
        set.Open();
        const int all = set.RecordCount();
        // Blanks around the statement and after the filter are accepted.
        set.setFilter(QStringLiteral("SSF = 'OBD' "));
        set.setFiltered(true);
        QStringList seen;
        for (set.First(); !set.Eof(); set.Next())
            seen << set.Field(QStringLiteral("KRT")).AsString();
        // Only the four OBD rows, in the order they were read.
        QCOMPARE(seen, (QStringList{"M", "Q", "P", "L"}));
        set.setFilter(QStringLiteral("PARENT = 1"));
        // Changing the filter while it is on applies at once: five rows have PARENT 1.
        QCOMPARE(set.RecordCount(), 5);
        set.setFiltered(false);
        QCOMPARE(set.RecordCount(), all);

        TOracleDataSet rows(db.session());
        rows.setSQL({QStringLiteral("select N.*, N.rowid from NRS_VRSTICE N"),
                     QStringLiteral("ORDER BY ID_POROCILA, IDVRSTICE")});
        rows.Open();
        rows.setFilter(QStringLiteral("ID_POROCILA = 11"));
        rows.setFiltered(true);
        QCOMPARE(rows.RecordCount(), 4);
        // Switching the filter on leaves the current record on the first matching row.
        QCOMPARE(rows.Field(QStringLiteral("ID_POROCILA")).AsInteger(), 11);
        // A filter using > is refused with a message quoting it.
        QCOMPARE(messageOf([&] { rows.setFilter(QStringLiteral("ID_POROCILA > 11")); }),
                 QStringLiteral("Neveljaven filter: ID_POROCILA > 11"));
    }

    // A bookmark taken after two moves from the first row is 3 and finds the same row after a
    // reopen; once that row is gone, going to it fails with its number.
    void bookmarksAndControls()
    {
        TestDatabase db;
        TOracleDataSet set(db.session());
        set.setSQL({QStringLiteral("select * from NRS_VRSTICE where ID_POROCILA=:ID"),
                    QStringLiteral("order by IDVRSTICE")});
        set.DeclareBind(QStringLiteral("ID"), BindKind::Integer);
        set.BindValue(QStringLiteral("ID"), 1);
        set.Open();
        set.Next();
        set.Next();
        const int mark = set.GetBookmark();
        QCOMPARE(mark, 3);
        set.Close();
        set.Open();
        set.GotoBookmark(mark);
        QCOMPARE(set.Field(QStringLiteral("IDVRSTICE")).AsInteger(), 3);
        // Deletes rows 3 onward of report 1, so the reopened set no longer holds bookmark 3.
        db.exec(QStringLiteral("DELETE FROM NRS_VRSTICE WHERE ID_POROCILA=1 AND IDVRSTICE>2"));
        set.Close();
        set.Open();
        QCOMPARE(messageOf([&] { set.GotoBookmark(mark); }),
                 QStringLiteral("Bookmark not found (3)"));

        QSignalSpy moved(&set, &TOracleDataSet::currentChanged);
        // While controls are disabled, walking the rows emits no currentChanged; enabling them
        // emits exactly one, for the row then current.
        set.DisableControls();
        for (set.First(); !set.Eof(); set.Next()) {
        }
        QCOMPARE(moved.count(), 0);
        set.EnableControls();
        QCOMPARE(moved.count(), 1);

        // SQL changes only while closed.
        QVERIFY(messageOf([&] {
                    set.setSQL({QStringLiteral("select 1 from OSB")});
                }).contains(QStringLiteral("open dataset")));
        QVERIFY(messageOf([&] { set.ExecuteSQL(); }).contains(QStringLiteral("open dataset")));
    }

    // Edits go through the selected rowid, and each post or delete is committed at once, as a
    // second session confirms.
    void editableDataSets()
    {
        TestDatabase db;
        TOracleDataSet set(db.session(), QStringLiteral("odsSIFVrstice"));
        set.setSQL({QStringLiteral("select N.*, N.rowid from NRS_VRSTICE N"),
                    QStringLiteral("ORDER BY ID_POROCILA, IDVRSTICE")});
        set.Open();
        // Update by rowid, committed on post (another session sees it).
        set.Edit();
        set.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("Kapital 'temeljni'"));
        set.Post();
        // A separate session sees only committed data, so reading the new name there shows the
        // post was committed.
        TOracleSession other;
        other.LogonDatabase = db.path();
        other.LogOn();
        TOracleQuery q(other);
        q.SQL() << QStringLiteral(
            "select NAZIV from NRS_VRSTICE where ID_POROCILA=1 and IDVRSTICE=1");
        q.Execute();
        QCOMPARE(q.FieldText(QStringLiteral("NAZIV")), QStringLiteral("Kapital 'temeljni'"));

        // Insert with a before-post handler that completes the row.
        set.BeforePost = [](TOracleDataSet &s) {
            if (s.Field(QStringLiteral("ID_POROCILA")).AsInteger() == 0)
                s.setFieldValue(QStringLiteral("ID_POROCILA"), qint64(3));
        };
        set.Insert();
        set.setFieldValue(QStringLiteral("IDVRSTICE"), qint64(9));
        set.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("Nova"));
        set.Post();
        QCOMPARE(db.scalar(QStringLiteral("select NAZIV from NRS_VRSTICE where ID_POROCILA=3 and "
                                          "IDVRSTICE=9")),
                 QStringLiteral("Nova"));

        // A refused post: undone in the database, the row stays in editing.
        set.Insert();
        // The handler gives kind 3 again, so the pair 3 and 9 repeats the row just stored.
        set.setFieldValue(QStringLiteral("IDVRSTICE"), qint64(9)); // duplicate key
        QCOMPARE(messageOf([&] { set.Post(); }),
                 QStringLiteral("ORA-00001: unique constraint violated (NRS_VRSTICE.ID_POROCILA, "
                                "NRS_VRSTICE.IDVRSTICE)"));
        // The refused row stays in Insert so it can be corrected or cancelled.
        QCOMPARE(set.state(), TOracleDataSet::State::Insert);
        set.Cancel();
        QCOMPARE(set.state(), TOracleDataSet::State::Browse);

        // A handler that cancels the row: nothing stored, no error.
        const QString before = db.scalar(QStringLiteral("select count(*) from NRS_VRSTICE"));
        // A handler that cancels makes Post store nothing and raise no error.
        set.BeforePost = [](TOracleDataSet &s) { s.Cancel(); };
        set.Insert();
        set.setFieldValue(QStringLiteral("IDVRSTICE"), qint64(10));
        set.Post();
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from NRS_VRSTICE")), before);

        // Delete by rowid; refresh re-reads.
        set.First();
        const int count = set.RecordCount();
        set.Delete();
        QCOMPARE(set.RecordCount(), count - 1);
        set.Refresh();
        // The deleted row leaves the set at once, and re-reading the table shows it is gone there
        // too.
        QCOMPARE(set.RecordCount(), count - 1);
    }

    // A write block runs its statements as one transaction: any failure rolls all of them back,
    // then either returns false or passes the error on.
    void writeBlocks()
    {
        TestDatabase db;
        const QString before = db.scalar(QStringLiteral("select count(*) from NRS_SIF"));
        // A failure inside the block leaves every table as before; Drop swallows it.
        const bool ok = runWriteBlock(db.session(), OnWriteError::Drop, [&] {
            RunSQL(db.session(),
                   QStringLiteral("INSERT INTO NRS_SIF VALUES ('X', 1, 'A', 'B', 'D', 0)"), false);
            RunSQL(db.session(), QStringLiteral("UPDATE NRS_SIF SET NZV='zamenjano'"), false);
            // The third statement fails on a table that does not exist, after two that succeeded.
            RunSQL(db.session(), QStringLiteral("INSERT INTO NRS_NI_TABELE VALUES (1)"), false);
        });
        QVERIFY(!ok);
        // The insert and the update are both undone.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from NRS_SIF")), before);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from NRS_SIF where NZV='zamenjano'")),
                 QStringLiteral("0"));
        // Raise passes the database's text on after the rollback.
        QVERIFY(messageOf([&] {
                    runWriteBlock(db.session(), OnWriteError::Raise, [&] {
                        RunSQL(db.session(), QStringLiteral("DELETE FROM NRS_SIF"), false);
                        RunSQL(db.session(), QStringLiteral("select * from NI_TABELE"), false);
                    });
                }).contains(QStringLiteral("NI_TABELE")));
        // The delete inside the failed block is undone as well.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from NRS_SIF")), before);
        // The read-write declaration must open the transaction.
        RunSQL(db.session(), QStringLiteral("DELETE FROM OSB"), false);
        QCOMPARE(
            messageOf([&] { db.session().BeginReadWrite(); }),
            QStringLiteral("ORA-01453: SET TRANSACTION must be first statement of transaction"));
        db.session().Rollback();
        // The rollback brings back the one row in OSB.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from OSB")), QStringLiteral("1"));
    }

    // A result of many rows is fetched in blocks and its repeated texts are shared between
    // rows: every value must still land in its own row, trimmed, with NULLs kept.
    void largeResultKeepsEveryValueInItsRow()
    {
        TestDatabase db(false);
        TOracleDataSet set(db.session(), QStringLiteral("odsVeliko"));
        // 5000 rows: PONAVLJA repeats three texts, each ending in two blanks, RAZLICNO differs in
        // each row, and POL is NULL on each seventh row and half the row number elsewhere.
        set.setSQL({QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
                                   "FROM n WHERE i < 5000)"),
                    QStringLiteral("SELECT i AS NR, 'ime ' || (i % 3) || '  ' AS PONAVLJA, "
                                   "'vrstica ' || i AS RAZLICNO,"),
                    QStringLiteral("CASE WHEN i % 7 = 0 THEN NULL ELSE i * 0.5 END AS POL "
                                   "FROM n ORDER BY i")});
        set.Open();
        QCOMPARE(set.RecordCount(), 5000);
        const WorkstationFormats formats;
        int row = 0;
        for (set.First(); !set.Eof(); set.Next()) {
            ++row;
            // The row number is appended to both sides so a failing comparison names the row.
            const QString at = QStringLiteral(" (row %1)").arg(row);
            QCOMPARE(set.Field(QStringLiteral("NR")).AsInteger(), row);
            // Trailing blanks are trimmed: row 4 reads ime 1.
            QCOMPARE(set.Field(QStringLiteral("PONAVLJA")).AsString() + at,
                     QStringLiteral("ime %1").arg(row % 3) + at);
            QCOMPARE(set.Field(QStringLiteral("RAZLICNO")).AsString() + at,
                     QStringLiteral("vrstica %1").arg(row) + at);
            const TField pol = set.Field(QStringLiteral("pol"));
            QCOMPARE(pol.IsNull(), row % 7 == 0);
            // A non-NULL value reads as the workstation's number text, so row 3 gives 1,5; NULL
            // gives an empty string.
            QCOMPARE(pol.AsString() + at,
                     (row % 7 == 0 ? QString() : formats.formatNumber(row * 0.5)) + at);
        }
        QCOMPARE(row, 5000);
    }

    // Rows lie in blocks and share their repeated texts: an edit, an insert before a row and a
    // delete change only their own row, also in a filtered data set and across blocks, and the
    // rows keep their order when the filter is switched off.
    void editsInALargeResultChangeOnlyTheirRow()
    {
        TestDatabase db(false);
        // 6000 rows numbered 1 to 6000 with the same name; odd numbers get kind 1 and even ones
        // kind 0.
        db.exec(QStringLiteral("INSERT INTO NRS_VRSTICE (ID_POROCILA, IDVRSTICE, NAZIV) WITH "
                               "RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                               "i < 6000) SELECT i % 2, i, 'enako' FROM n"));
        TOracleDataSet set(db.session(), QStringLiteral("odsSIFVrstice"));
        set.setSQL({QStringLiteral("select N.*, N.rowid from NRS_VRSTICE N"),
                    QStringLiteral("ORDER BY IDVRSTICE")});
        set.Open();
        set.setFilter(QStringLiteral("ID_POROCILA = 1"));
        set.setFiltered(true);
        // The 3000 odd rows match kind 1.
        QCOMPARE(set.RecordCount(), 3000);
        const auto here = [&set] {
            return set.Field(QStringLiteral("IDVRSTICE")).AsString() + QLatin1Char(' ') +
                   set.Field(QStringLiteral("NAZIV")).AsString();
        };
        // Position 2001 of the filtered rows is the 2001st odd number, 4001.
        set.setRecNo(2001);
        QCOMPARE(here(), QStringLiteral("4001 enako"));
        set.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("drugače"));
        set.Post();
        // The new row goes in before the current row 4001.
        set.Insert(); // before row 4001
        set.setFieldValue(QStringLiteral("ID_POROCILA"), qint64(1));
        set.setFieldValue(QStringLiteral("IDVRSTICE"), qint64(7001));
        set.setFieldValue(QStringLiteral("NAZIV"), QStringLiteral("nova"));
        set.Post();
        // After the post the new row stays current.
        QCOMPARE(here(), QStringLiteral("7001 nova"));
        // One back is 3999, the odd row before the new one.
        set.Prior();
        QCOMPARE(here(), QStringLiteral("3999 enako"));
        set.Next();
        // Two forward passes the new row and reaches 4001 with its changed name.
        set.Next();
        QCOMPARE(here(), QStringLiteral("4001 drugače"));

        // Unfiltered, the new row sits just before 4001 where it was inserted, not at the end
        // where ORDER BY would put it, since nothing was read again.
        set.setFiltered(false);
        QStringList expected;
        for (int i = 1; i <= 6000; ++i) {
            if (i == 4001)
                expected << QStringLiteral("7001 nova") << QStringLiteral("4001 drugače");
            else
                expected << QStringLiteral("%1 enako").arg(i);
        }
        QStringList seen;
        for (set.First(); !set.Eof(); set.Next())
            seen << here();
        QCOMPARE(seen, expected);

        // Record 10 of the full set is the row numbered 10, at index 9 of the expected list.
        set.setRecNo(10);
        set.Delete();
        expected.removeAt(9);
        seen.clear();
        for (set.First(); !set.Eof(); set.Next())
            seen << here();
        QCOMPARE(seen, expected);
        // 6000 less the renamed row and the deleted one.
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from NRS_VRSTICE where NAZIV='enako'")),
                 QStringLiteral("5998"));
    }

    // Field names are remembered as callers write them; a reopen with other columns must not
    // find a column of the previous statement.
    void fieldNamesFollowTheStatement()
    {
        TestDatabase db;
        TOracleDataSet set(db.session(), QStringLiteral("odsSIF"));
        set.setSQL({QStringLiteral("select SSF, KRT, NZV from NRS_SIF where SSF='OBD' and "
                                   "KRT='M'")});
        set.Open();
        // Names are looked up ignoring letter case.
        QCOMPARE(set.Field(QStringLiteral("krt")).AsString(), QStringLiteral("M"));
        QCOMPARE(set.Field(QStringLiteral("Nzv")).AsString(), QStringLiteral("Mesečno"));
        set.Close();
        set.setSQL({QStringLiteral("select KRT as NZV, SSF from NRS_SIF where SSF='OBD' and "
                                   "KRT='M'")});
        set.Open();
        // After the reopen, NZV names the column aliased from KRT.
        QCOMPARE(set.Field(QStringLiteral("Nzv")).AsString(), QStringLiteral("M"));
        QCOMPARE(messageOf([&] { set.Field(QStringLiteral("krt")); }),
                 QStringLiteral("odsSIF: Field 'krt' not found"));
    }

    // A stored time of day reads back as it is stored, also on the day the clocks go forward.
    void timeOfDayReadsAsStored()
    {
        // TZ is set to a zone with summer time and tzset applies it, so local-time conversions
        // meet the change of clocks. The guard restores the previous value, or removes TZ when
        // there was none.
        const QByteArray previousTz = qgetenv("TZ");
        qputenv("TZ", "Europe/Ljubljana");
        tzset();
        auto restore = qScopeGuard([&] {
            if (previousTz.isNull())
                qunsetenv("TZ");
            else
                qputenv("TZ", previousTz);
            tzset();
        });
        TestDatabase db(false);
        // 10:15 lies after that day's change of clocks.
        db.exec(QStringLiteral("INSERT INTO NRS_DOG_NN (ID_DOG_NN, CREATE_DATE, CREATE_TIME) "
                               "VALUES (1, '29.03.2026', '29.03.2026 10:15:00')"));
        TOracleQuery q(db.session());
        q.SQL() << QStringLiteral("select CREATE_DATE, CREATE_TIME from NRS_DOG_NN");
        q.Execute();
        QCOMPARE(q.FieldText(QStringLiteral("CREATE_DATE")), QStringLiteral("29.03.2026"));
        QCOMPARE(q.FieldText(QStringLiteral("CREATE_TIME")), QStringLiteral("29.03.2026 10:15:00"));
        auto set = OpenSQL(db.session(), QStringLiteral("select * from NRS_DOG_NN"));
        QCOMPARE(set->Field(QStringLiteral("CREATE_TIME")).AsString(),
                 QStringLiteral("29.03.2026 10:15:00"));
        // Compared as a local date and time, the value is not shifted by the change of clocks.
        QCOMPARE(set->Field(QStringLiteral("CREATE_TIME")).AsDateTime(),
                 QDateTime(QDate(2026, 3, 29), QTime(10, 15)));
    }

    // RunSQL with false leaves the delete uncommitted: this session sees it, while another still
    // sees the old row until Commit.
    void runSqlWithoutCommitStaysUncommitted()
    {
        TestDatabase db;
        RunSQL(db.session(), QStringLiteral("DELETE FROM OSB"), false);
        QCOMPARE(db.scalar(QStringLiteral("select count(*) from OSB")), QStringLiteral("0"));
        TOracleSession other;
        other.LogonDatabase = db.path();
        other.LogOn();
        auto set = OpenSQL(other, QStringLiteral("select count(*) as N from OSB"));
        QCOMPARE(set->Field(QStringLiteral("N")).AsInteger(), 1);
        db.session().Commit();
        set = OpenSQL(other, QStringLiteral("select count(*) as N from OSB"));
        QCOMPARE(set->Field(QStringLiteral("N")).AsInteger(), 0);
    }

    // Runs the vardel-admin program beside the test binary. init creates a database and refuses an
    // existing path, sql prints results separated by tabs, and an absent database is reported
    // without being created.
    void adminCommand()
    {
        QTemporaryDir dir;
        const QString admin =
            QCoreApplication::applicationDirPath() + QStringLiteral("/vardel-admin");
        const QString path = dir.filePath(QStringLiteral("demo.db"));
        QProcess p;
        p.start(admin, {QStringLiteral("init"), path, QStringLiteral("--demo")});
        // Each run may take up to a minute before the wait gives up and the check fails.
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        p.start(admin, {QStringLiteral("init"), path});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 1); // refuses to overwrite
        QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains(QStringLiteral("že obstaja")));
        p.start(admin, {QStringLiteral("sql"), path,
                        QStringLiteral("select KRT, NZV from NRS_SIF where SSF='OBD' and KRT in "
                                       "('M','Q') order by SIF")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        // Output is a header line of column names, then one line per row, fields separated by
        // tabs.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
                 QStringLiteral("KRT\tNZV\nM\tMesečno\nQ\tČetrtletno\n"));
        p.start(admin, {QStringLiteral("sql"), path,
                        QStringLiteral(
                            "UPDATE NRS_SIF SET NZV='Mesec\tdni' WHERE SSF='OBD' AND KRT='M'")});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        p.start(admin, {QStringLiteral("sql"), path,
                        QStringLiteral("select NZV from NRS_SIF where SSF='OBD' and KRT='M'")});
        QVERIFY(p.waitForFinished(60000));
        // A tab inside a value is printed as a backslash and t, so it cannot be taken for a field
        // separator.
        QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
                 QStringLiteral("NZV\nMesec\\tdni\n"));
        p.start(admin, {QStringLiteral("sql"), dir.filePath(QStringLiteral("ni.db")),
                        QStringLiteral("select 1 from OSB")});
        QVERIFY(p.waitForFinished(60000));
        // An absent database gives exit code 1 and is not created.
        QCOMPARE(p.exitCode(), 1);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("ni.db"))));
    }
};

// Runs without a GUI application, since this test uses no widgets.
QTEST_GUILESS_MAIN(TestAccessLayer)
#include "tst_access_layer.moc"
