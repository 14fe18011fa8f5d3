/*
 * Reads and writes the settings files through IniFile, one getter and setter pair per key, each
 * with its section, key and default. Numeric getters trim the text and use the default when it is
 * empty. Text that is not a number, or is out of range, throws a UserError that names the file,
 * section and key. Setters store numbers as decimal text, flags as "1" or "0", and colours as six
 * hexadecimal digits in blue, green, red order.
 */
#include "config.h"

#include "lang.h"
#include "usererror.h"

#include <QDir>

namespace config {
namespace {

const QString kLanguage = QStringLiteral("language");
const QString kLang = QStringLiteral("lang");
const QString kBall = QStringLiteral("ball");
const QString kVer = QStringLiteral("ver");
const QString kColors = QStringLiteral("colors");

QString place(const IniFile &ini, const QString &section, const QString &key)
{
    // The native separators make the path in error messages match the platform's own form, such as
    // backslashes on Windows.
    return QStringLiteral("файл \"%1\", раздел [%2], ключ %3").arg(QDir::toNativeSeparators(ini.path()), section, key);
}

// A whole number, or the default when the key is missing or empty. Anything else is an error that
// names the file and the key.
int readInt(const IniFile &ini, const QString &section, const QString &key, int defaultValue)
{
    // Surrounding spaces are ignored, so " 42 " reads as 42, while "4.5" or "abc" throws.
    const QString text = ini.read(section, key).trimmed();
    if (text.isEmpty())
        return defaultValue;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        throw UserError(
            QStringLiteral("Значение \"%1\" не является целым числом (%2)").arg(text, place(ini, section, key)));
    return value;
}

// A whole number from min to max; `what` names it in the error, with "%1" for the value read.
int readInRange(const IniFile &ini, const QString &section, const QString &key, int defaultValue, int min, int max,
                const QString &what)
{
    const int value = readInt(ini, section, key, defaultValue);
    // The default is checked too, but every default passed here lies within its range. For
    // example, a timeout of "1" throws "Время ожидания 1 с вне допустимых пределов 2..3600 (…)".
    if (value < min || value > max)
        throw UserError(
            what.arg(value) +
            QStringLiteral(" вне допустимых пределов %1..%2 (%3)").arg(min).arg(max).arg(place(ini, section, key)));
    return value;
}

int readPort(const IniFile &ini, const QString &section, const QString &key)
{
    return readInRange(ini, section, key, 1001, 1, 65535, QStringLiteral("Номер порта %1"));
}

bool readFlag(const IniFile &ini, const QString &section, const QString &key, bool defaultValue)
{
    // Only text that is exactly "1" is true. "0", "true", "yes" or any other stored value reads as
    // false, and a missing key gives the default.
    return ini.read(section, key, defaultValue ? QStringLiteral("1") : QStringLiteral("0")) == u'1';
}

QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

QString unitKey(RootConfig::Unit unit)
{
    // Translation leaves the switch, so it, and any value outside the three enumerators, falls
    // through to "translat".
    switch (unit) {
    case RootConfig::Unit::Server:
        return QStringLiteral("server");
    case RootConfig::Unit::Client:
        return QStringLiteral("client");
    case RootConfig::Unit::Translation:
        break;
    }
    return QStringLiteral("translat");
}

QString colorKey(int index)
{
    return QStringLiteral("cl%1").arg(index);
}

} // namespace

QString fileIn(const QString &folder)
{
    return QDir(folder).filePath(QStringLiteral("config.ini"));
}

TColor parseColor(const QString &digits, const QString &where)
{
    bool ok = false;
    // Putting "00" in front does not change the value, but a sign inside the digits is no longer
    // at the start and fails to parse. More than six significant digits exceed 0xFFFFFF and are
    // rejected. For example, "FF8000" gives 0x00FF8000: blue 0xFF, green 0x80, red 0x00.
    const uint value = (QStringLiteral("00") + digits).toUInt(&ok, 16);
    if (!ok || value > 0xFFFFFF)
        throw UserError(
            QStringLiteral("\"%1\" не является цветом: нужны шесть шестнадцатеричных цифр (%2)").arg(digits, where));
    return value;
}

QString formatColor(TColor color)
{
    // The order matches parseColor, so 0x00FF8000 is written as "ff8000" and reads back unchanged.
    return QString::asprintf("%.2x%.2x%.2x", blue(color), green(color), red(color));
}

QString RootConfig::language() const
{
    return m_ini.read(kLanguage, kLang, lang::builtInLanguage());
}

void RootConfig::setLanguage(const QString &name)
{
    m_ini.write(kLanguage, kLang, name);
}

bool RootConfig::hasLanguage() const
{
    // Reading without a default tells an explicit choice apart from the built-in language that
    // language() would return.
    return !m_ini.read(kLanguage, kLang).isEmpty();
}

int RootConfig::serverPort() const
{
    return readPort(m_ini, QStringLiteral("server"), QStringLiteral("port"));
}

int RootConfig::servingTimeout() const
{
    return readInRange(m_ini, QStringLiteral("server"), QStringLiteral("timeout"), 60, 2, 3600,
                       QStringLiteral("Время ожидания %1 с"));
}

int RootConfig::servingSlots() const
{
    return readInRange(m_ini, QStringLiteral("server"), QStringLiteral("slots"), kDefaultServingSlots, 1, 1000,
                       QStringLiteral("Одновременно обслуживаемых учеников: %1"));
}

void RootConfig::setServingSlots(int slotCount)
{
    m_ini.write(QStringLiteral("server"), QStringLiteral("slots"), QString::number(slotCount));
}

QString RootConfig::serverPortText() const
{
    return m_ini.read(QStringLiteral("server"), QStringLiteral("port"));
}

void RootConfig::setServerPort(int port)
{
    m_ini.write(QStringLiteral("server"), QStringLiteral("port"), QString::number(port));
}

bool RootConfig::showLog() const
{
    return readFlag(m_ini, QStringLiteral("view"), QStringLiteral("Log"), true);
}

void RootConfig::setShowLog(bool shown)
{
    m_ini.write(QStringLiteral("view"), QStringLiteral("Log"), flag(shown));
}

bool RootConfig::showLoadedTests() const
{
    return readFlag(m_ini, QStringLiteral("view"), QStringLiteral("LLT"), true);
}

void RootConfig::setShowLoadedTests(bool shown)
{
    m_ini.write(QStringLiteral("view"), QStringLiteral("LLT"), flag(shown));
}

int RootConfig::markCount() const
{
    return readInt(m_ini, kBall, QStringLiteral("count"), 5);
}

void RootConfig::setMarkCount(int count)
{
    m_ini.write(kBall, QStringLiteral("count"), QString::number(count));
}

bool RootConfig::strictMarking() const
{
    return readFlag(m_ini, kBall, QStringLiteral("sball"), false);
}

void RootConfig::setStrictMarking(bool on)
{
    m_ini.write(kBall, QStringLiteral("sball"), flag(on));
}

int RootConfig::markBound(int mark) const
{
    // The default for mark 3, for example, is 60, which gives evenly spaced bounds 20, 40, 60…
    // when the file holds none.
    return readInt(m_ini, kBall, QString::number(mark), mark * 20);
}

void RootConfig::setMarkBound(int mark, int percent)
{
    m_ini.write(kBall, QString::number(mark), QString::number(percent));
}

QString RootConfig::wordProcessorPath() const
{
    return m_ini.read(QStringLiteral("PO"), QStringLiteral("PathWord"));
}

void RootConfig::setWordProcessorPath(const QString &path)
{
    m_ini.write(QStringLiteral("PO"), QStringLiteral("PathWord"), path);
}

QString RootConfig::installedVersion(Unit unit) const
{
    // An unknown version reads as "1", which is presumably lower than any version the update
    // server offers.
    return m_ini.read(kVer, unitKey(unit), QStringLiteral("1"));
}

void RootConfig::setInstalledVersion(Unit unit, const QString &version)
{
    setInstalledVersion(unitKey(unit), version);
}

void RootConfig::setInstalledVersion(const QString &key, const QString &version)
{
    m_ini.write(kVer, key, version);
}

QString RootConfig::updateUrl() const
{
    const QString address = m_ini.read(QStringLiteral("update"), QStringLiteral("url")).trimmed();
    // A missing or blank address falls back to the built-in update folder, so the check always has
    // a target.
    return address.isEmpty() ? QStringLiteral("https://velorium.example/update/") : address;
}

void RootConfig::setUpdateUrl(const QString &address)
{
    m_ini.write(QStringLiteral("update"), QStringLiteral("url"), address);
}

QString ClientConfig::host() const
{
    return m_ini.read(QStringLiteral("Connected"), QStringLiteral("Host"), QStringLiteral("localhost"));
}

void ClientConfig::setHost(const QString &host)
{
    m_ini.write(QStringLiteral("Connected"), QStringLiteral("Host"), host);
}

int ClientConfig::port() const
{
    return readPort(m_ini, QStringLiteral("Connected"), QStringLiteral("port"));
}

void ClientConfig::setPort(int port)
{
    m_ini.write(QStringLiteral("Connected"), QStringLiteral("port"), QString::number(port));
}

QString ClientConfig::language() const
{
    return m_ini.read(kLanguage, kLang, lang::builtInLanguage());
}

void ClientConfig::setLanguage(const QString &name)
{
    m_ini.write(kLanguage, kLang, name);
}

TColor ClientConfig::color(int index) const
{
    const QString key = colorKey(index);
    // The default "FFFFFF" reads as white. An invalid stored value throws with this key's location
    // instead of falling back to the default.
    return parseColor(m_ini.read(kColors, key, QStringLiteral("FFFFFF")), place(m_ini, kColors, key));
}

void ClientConfig::setColor(int index, TColor color)
{
    m_ini.write(kColors, colorKey(index), formatColor(color));
}

bool ClientConfig::hasColors() const
{
    // Only cl0 is tested, so a file holding cl0 alone counts as having colours, and the others
    // then read as white.
    return m_ini.contains(kColors, colorKey(0));
}

int ClientConfig::colorScheme() const
{
    return readInt(m_ini, kColors, QStringLiteral("SelCl"), 0);
}

void ClientConfig::setColorScheme(int scheme)
{
    m_ini.write(kColors, QStringLiteral("SelCl"), QString::number(scheme));
}

bool RootConfig::announce() const
{
    return readFlag(m_ini, QStringLiteral("server"), QStringLiteral("announce"), true);
}

void RootConfig::setAnnounce(bool on)
{
    m_ini.write(QStringLiteral("server"), QStringLiteral("announce"), flag(on));
}

QString RootConfig::serverName() const
{
    // The name is trimmed, so a name of only spaces counts as empty.
    return m_ini.read(QStringLiteral("server"), QStringLiteral("name")).trimmed();
}

bool ClientConfig::discovery() const
{
    return readFlag(m_ini, QStringLiteral("Connected"), QStringLiteral("discovery"), true);
}

void ClientConfig::setDiscovery(bool on)
{
    m_ini.write(QStringLiteral("Connected"), QStringLiteral("discovery"), flag(on));
}

} // namespace config
