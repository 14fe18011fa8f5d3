// The settings files: config.ini of the root (server, editor, journal) and of the pupil program.
// Every key the programs keep, with its default, is read and written here and nowhere else.
#pragma once

#include "ini.h"

#include <QString>

// A colour as the settings hold it: 0x00BBGGRR.
using TColor = quint32;

namespace config {

QString fileIn(const QString &folder); // <folder>/config.ini

// "$00" + six hexadecimal digits (blue, green, red) -> 0x00BBGGRR. Throws UserError naming `where`
// when the text is not a hexadecimal colour.
TColor parseColor(const QString &digits, const QString &where);
// Six lower-case hexadecimal digits: blue, green, red.
QString formatColor(TColor color);
constexpr int red(TColor c)
{
    return int(c & 0xFF);
}
constexpr int green(TColor c)
{
    return int((c >> 8) & 0xFF);
}
constexpr int blue(TColor c)
{
    return int((c >> 16) & 0xFF);
}
constexpr TColor rgb(int r, int g, int b)
{
    return TColor(r & 0xFF) | TColor(g & 0xFF) << 8 | TColor(b & 0xFF) << 16;
}

// The settings shared by the server, the editor and the journal; only the server writes them.
class RootConfig
{
public:
    explicit RootConfig(const QString &rootFolder) : m_ini(fileIn(rootFolder)) {}
    const QString &path() const { return m_ini.path(); }

    QString language() const; // [language] lang, "Русский"
    void setLanguage(const QString &name);
    bool hasLanguage() const; // present and not empty

    // [server] port, 1001. Throws UserError naming the file and key when it is no port number.
    int serverPort() const;
    QString serverPortText() const; // as stored, empty when missing
    void setServerPort(int port);
    // [server] timeout: seconds a pupil being served may go without reading or acknowledging before
    // the connection is dropped and the next pupil served; 60 when missing. Throws UserError for a
    // value that is no whole number from 2 to 3600.
    int servingTimeout() const;
    // [server] slots: pupils sent their test at the same time, the others waiting in turn; 1 serves
    // one at a time. kDefaultServingSlots when missing. Throws UserError for a value that is no whole
    // number from 1 to 1000.
    int servingSlots() const;
    static constexpr int kDefaultServingSlots = 8;
    void setServingSlots(int slotCount);

    bool showLog() const; // [view] Log, "1"
    void setShowLog(bool shown);
    bool showLoadedTests() const; // [view] LLT, "1"
    void setShowLoadedTests(bool shown);

    int markCount() const; // [ball] count, 5
    void setMarkCount(int count);
    bool strictMarking() const; // [ball] sball, "0"
    void setStrictMarking(bool on);
    int markBound(int mark) const; // [ball] <mark>, mark × 20
    void setMarkBound(int mark, int percent);

    QString wordProcessorPath() const; // [PO] PathWord, empty
    void setWordProcessorPath(const QString &path);

    enum class Unit { Server, Client, Translation };
    QString installedVersion(Unit unit) const; // [ver] server / client / translat, "1"
    void setInstalledVersion(Unit unit, const QString &version);
    // Any [ver] key, as an update names its files.
    void setInstalledVersion(const QString &key, const QString &version);

    // [update] url: the update server's folder that holds the information file iupd.ini,
    // "https://velorium.example/update/" when missing or empty.
    QString updateUrl() const;
    void setUpdateUrl(const QString &address);

    // [server] announce, "1": the server makes itself known on the local network (DNS-SD).
    bool announce() const;
    void setAnnounce(bool on);
    // [server] name: the name pupils see in the list of found servers; empty, the computer's name.
    QString serverName() const;

private:
    IniFile m_ini;
};

// The pupil program's own settings, beside the program.
class ClientConfig
{
public:
    static constexpr int kColorCount = 5;

    explicit ClientConfig(const QString &clientFolder) : m_ini(fileIn(clientFolder)) {}
    const QString &path() const { return m_ini.path(); }

    QString host() const; // [Connected] Host, "localhost"
    void setHost(const QString &host);
    // [Connected] port, 1001. Throws UserError naming the file and key when it is no port number.
    int port() const;
    void setPort(int port);

    QString language() const; // [language] lang, "Русский"
    void setLanguage(const QString &name);

    // [colors] cl0 .. cl4, "FFFFFF". Throws UserError naming the file and key for a value that is not hexadecimal.
    TColor color(int index) const;
    void setColor(int index, TColor color);
    int colorScheme() const; // [colors] SelCl, 0
    bool hasColors() const;  // the colours have been stored at least once
    void setColorScheme(int scheme);

    // [Connected] discovery, "1": the program may look for servers on the local network (DNS-SD).
    bool discovery() const;
    void setDiscovery(bool on);

private:
    IniFile m_ini;
};

} // namespace config
