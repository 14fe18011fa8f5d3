// The spool of received results: every result the server acknowledges is first written here, with
// everything the server knows of its pupil, durably and under a name of its own. Filing moves it into
// the pupil's record and removes it; whatever the spool still holds at start is filed then.
#pragma once

#include "shared/markscale.h"
#include "shared/textfile.h"

#include <QByteArray>
#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

namespace server {

struct Receipt
{
    QString id; // the spool file's name without its extension; the record keeps it once filed
    QString recordDate;
    QString klass;
    QString firstName;
    QString surname;
    QString variant;
    QString testFileName; // bare name in <root>/Tests
    MarkScale scale;      // the scale the test was served with
    QString label;        // the file name the pupil program sent: shown, never used as a path
    QString address;
    QDateTime received;
    QByteArray result; // the result file's bytes as they arrived
    friend bool operator==(const Receipt &, const Receipt &) = default;
};

namespace spool {

QString folder(const QString &root); // <root>/Spool

// Gives the receipt a new id and writes it into the spool: the file and the folder entry are on the
// disk when this returns. Returns the path. Throws UserError (naming the reason) when it cannot.
QString write(const QString &root, Receipt &receipt);

// Reads a spool file. Throws UserError when it cannot be read or is no receipt.
Receipt read(const QString &path);

// The receipts waiting in the spool, oldest first.
QStringList pending(const QString &root);

// Removes what writes cut short by a crash left in the spool (never acknowledged). Only at start:
// while the server runs, such a file may be a receipt being written.
void removeLeftovers(const QString &root);

// Removes a filed receipt, durably, or with the folder's sync left in `pending` when one is given.
// Throws UserError when it cannot.
void remove(const QString &path, textfile::PendingFolders *pending = nullptr);

// The results acknowledged in one lesson (one record date), kept on the disk by their receipts in the
// spool and, once filed, in <root>/Spool/Acknowledged/<date digits>.lst, so that a server started again
// still knows them: a pupil program that did not hear "stored" sends the same result again, and it is
// recognised instead of being filed twice.
class Acknowledged
{
public:
    // Reads the lesson's list of filed results and the receipts still waiting in the spool.
    Acknowledged(const QString &root, const QString &recordDate);

    // What identifies a result: the lesson's date, the registration it came from (class, names,
    // variant), the test served and the result's bytes.
    static QByteArray identity(const Receipt &receipt);

    bool contains(const QByteArray &identity) const { return m_known.contains(identity); }
    // Adds the identity of a result just written to the spool. Its receipt keeps it on the disk until
    // the intake files it, and keep() moves it into the lesson's list before the receipt goes.
    void remember(const QByteArray &identity) { m_known.insert(identity); }

    // Appends the receipts' identities to the lists of their lessons, durably (one synced write per
    // lesson), so that a copy sent again is still known once its receipt is filed and removed.
    // Throws UserError when a list cannot be written.
    static void keep(const QString &root, const QList<Receipt> &receipts);

private:
    static QString listPath(const QString &root, const QString &recordDate);

    QSet<QByteArray> m_known;
};

} // namespace spool
} // namespace server
