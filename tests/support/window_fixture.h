#pragma once
// The main window on a fresh embedded database, its dialogs answered by a script, its program
// folder a temporary one holding "VARDEL_BPD.ini" and the schemas.

#include "scripted_dialogs.h"
#include "shell/main_window.h"
#include "test_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace vardel::test {

struct WindowFixture
{
    explicit WindowFixture(bool show = true, bool demo = true) : db(demo)
    {
        const QString ini = folder.filePath(QStringLiteral("VARDEL_BPD.ini"));
        QFile file(ini);
        if (file.open(QIODevice::WriteOnly))
            file.write(
                "[GnuPG]\r\nPath=\r\nUser=\r\nPassPhrase=\r\n[Splo\x9ano]\r\nATVP_Uporabnik=\r\n"
                "SIGPath=\r\nXMLPath=\r\n");
        file.close();
        const QDir bin(QCoreApplication::applicationDirPath());
        for (const QString &xsd : bin.entryList({QStringLiteral("*.xsd")}))
            QFile::copy(bin.filePath(xsd), folder.filePath(xsd));
        window = std::make_unique<TfVARDEL_BPD>(dialogs, folder.path());
        window->OracleSession1.LogonDatabase = db.path();
        if (show)
            window->guard([this] { window->FormShow(); });
    }
    TestDatabase db;
    QTemporaryDir folder;
    ScriptedDialogHost dialogs;
    std::unique_ptr<TfVARDEL_BPD> window;
};

} // namespace vardel::test
