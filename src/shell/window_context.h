#pragma once
// What the main window shares with the classes of its tabs: the session, the dialogs, the
// session values, the shared statements and data sets, and the one place where an error that
// leaves a handler is shown.

#include "db/session.h"

#include <QObject>
#include <QString>
#include <functional>
#include <vector>

namespace vardel {

class DialogHost;

// Values the window holds for the session (empty at window creation).
struct SessionValues
{
    QString OznakaZavezanca; // the firm's reporting identifier (its SWIFT code)
    QString PorNZV;          // the chosen group's code, upper-cased
    QString MatSteZav;       // the firm's registration number
};

// An entry of the report catalogue.
struct TPor
{
    qint32 SIF = 0;
    QString Nzv;
};

struct WindowContext
{
    db::TOracleSession &session;
    DialogHost &dialogs;
    SessionValues &values;
    std::vector<TPor> &PorList;
    db::TOracleDataSet &odsOsnPodatki; // scratch data set, its SQL replaced before each use
    db::TOracleDataSet &odsSIF;        // the code-list data set that FillSIF refills
    db::TOracleQuery &uPorocilo;       // statement of the numeric-report write blocks
    db::TOracleQuery &uBrojac;         // statement of the file counter update
    QString programFolder;             // where exports are written and schemas looked up
    // Runs a handler; an error that leaves it is shown in the standard error box and the
    // window stays usable.
    std::function<void(const std::function<void()> &)> guard;
};

// Connects `signal` of `sender` to `handler`, run through the window's guard.
template <typename Sender, typename Signal, typename Handler>
void onEvent(const WindowContext &context, Sender *sender, Signal signal, QObject *receiver,
             Handler handler)
{
    QObject::connect(sender, signal, receiver, [&context, handler](auto &&...) {
        context.guard(handler);
    });
}

} // namespace vardel
