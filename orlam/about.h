// The about box every program shows: the product, the calling program and the version.
#pragma once

#include <QDialog>
#include <QString>

namespace orlam {

// The program's name in an identity text "<tag># - <name>". The editor may pass an empty name; it then
// gets the built-in one. A text without "# - " is all name.
QString programName(const QString &identity);

class TfrmAbout : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAbout(const QString &identity, QWidget *parent = nullptr);
};

} // namespace orlam
