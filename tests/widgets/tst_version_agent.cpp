#include "widgets/version_agent.h"

#include <QTest>

using namespace vardel;

class tst_VersionAgent : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void fileVersionIsTheBuildVersion();
};

// The window caption is "Vardel v" + FileVersion: four numbers that agree with the version
// numbers and with the project version the program was built as.
void tst_VersionAgent::fileVersionIsTheBuildVersion()
{
    const TVersionAgent va;
    QCOMPARE(
        va.FileVersion,
        QStringLiteral("%1.%2.%3.%4").arg(va.Major).arg(va.Minor).arg(va.Release).arg(va.Build));
    QCOMPARE(va.FileVersion, QStringLiteral(VARDEL_VERSION_STRING));
    QCOMPARE(va.ProductName, QStringLiteral("Vardel"));
    QCOMPARE(va.ProductVersion, QStringLiteral(VARDEL_VERSION_STRING));
}

QTEST_GUILESS_MAIN(tst_VersionAgent)
#include "tst_version_agent.moc"
