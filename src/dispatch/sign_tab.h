#pragma once
// The tab "Podpis in pošiljanje": files waiting to be signed (left), the signed files (right),
// and "Podpis in kriptiranje poročila", which signs the selected waiting file through the
// signature dialog. While gpg runs the window stays usable; "Prekini" gives the signing up.

#include <QWidget>
#include <memory>

class QLabel;
class QListWidget;
class QPushButton;

namespace vardel {

struct Settings;
struct WindowContext;
namespace dispatch {
class Signer;
}

class SignTab : public QWidget
{
    Q_OBJECT
public:
    // `settings` are the window's, read at start (the tab reads them at each use).
    SignTab(WindowContext &context, const Settings &settings, QWidget *parent = nullptr);
    ~SignTab() override;

    QPushButton *bOsveziP;
    QListWidget *lbNeposlana;
    QPushButton *bSign;
    QLabel *lStanje;       // what is being signed (shown only then)
    QPushButton *bPrekini; // gives the signing up (shown only then)
    QPushButton *bOsveziS;
    QListWidget *lbPoslana;

    // Left "Osveži": the waiting list, cleared and filled again.
    void bOsveziPClick();
    // Right "Osveži": the signed list, cleared and filled again.
    void bOsveziSClick();
    // Tab activation: both lists, cleared and filled again.
    void refreshLists();
    // Asks for the user and pass phrase and signs every selected waiting file; both lists
    // are filled again afterwards, also after "Prekliči".
    void bSignClick();
    // Signs and encrypts the waiting file `F`, moves it to the archive and shows the messages.
    void SignAndSend(const QString &F, const QString &user, const QString &passPhrase,
                     const QString &recipient);
    // Appends the names in `folder` matching `mask` to `list`.
    static void LoadFilesByMask(QListWidget *list, const QString &folder, const QString &mask);

    bool signing() const { return m_signing; }

private:
    WindowContext &m_ctx;
    const Settings &m_settings;
    std::unique_ptr<dispatch::Signer> m_signer;
    bool m_signing = false;
};

} // namespace vardel
