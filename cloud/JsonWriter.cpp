/*
 * Builds the text by appending to a single QByteArray. appendValue() picks the spelling from the
 * variant's type and comes back to itself through the array and object helpers for nested values.
 * A value that cannot be written makes its helper return false, every level above passes that on
 * at once, and write() throws the partial text away. A caller therefore gets the whole text or a
 * null QByteArray, never a truncated one.
 */
#include "JsonWriter.h"

#include <QLocale>
#include <QStringList>
#include <QVariantHash>
#include <QVariantMap>

#include <cmath>

namespace JsonWriter {
namespace {

const char hexDigits[] = "0123456789abcdef";

void appendEscapedUnit(QByteArray &out, char16_t unit)
{
    out += "\\u";
    out += hexDigits[(unit >> 12) & 0xF];
    out += hexDigits[(unit >> 8) & 0xF];
    out += hexDigits[(unit >> 4) & 0xF];
    out += hexDigits[unit & 0xF];
}

void appendQuoted(QByteArray &out, const QString &text)
{
    out += '"';
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        switch (unit) {
        case u'\\': out += "\\\\"; break;
        case u'"': out += "\\\""; break;
        case u'\b': out += "\\b"; break;
        case u'\f': out += "\\f"; break;
        case u'\n': out += "\\n"; break;
        case u'\r': out += "\\r"; break;
        case u'\t': out += "\\t"; break;
        default:
            // A raw control character would make the text invalid JSON, and a raw NUL would
            // cut it short on the way; both travel as \u escapes like everything non-ASCII.
            if (unit < 0x20 || unit > 0x7F)
                appendEscapedUnit(out, unit);
            else
                out += char(unit);
        }
    }
    out += '"';
}

// Declared ahead because the container helpers below and appendValue() call each other.
bool appendValue(QByteArray &out, const QVariant &value);

// A template so that the three list types share one spelling; fromValue() wraps a string or byte
// array and hands a QVariant item on as it is.
template <typename List> bool appendArray(QByteArray &out, const List &items)
{
    out += "[ ";
    bool first = true;
    for (const auto &item : items) {
        if (!first)
            out += ", ";
        first = false;
        if (!appendValue(out, QVariant::fromValue(item)))
            return false;
    }
    out += " ]";
    return true;
}

bool appendObject(QByteArray &out, const QVariantMap &map)
{
    out += "{ ";
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        if (it != map.cbegin())
            out += ", ";
        appendQuoted(out, it.key());
        out += " : ";
        if (!appendValue(out, it.value()))
            return false;
    }
    out += " }";
    return true;
}

// A hash has no order of its own; written in map order so the text is reproducible.
QVariantMap sortedByKey(const QVariantHash &hash)
{
    QVariantMap map;
    for (auto it = hash.cbegin(); it != hash.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

bool appendDouble(QByteArray &out, double v)
{
    if (!std::isfinite(v))
        return false; // JSON has no spelling for NaN or infinity
    // QByteArray::number ignores the locale, so the decimal separator is a point on every
    // computer.
    out += QByteArray::number(v, 'g', QLocale::FloatingPointShortest);
    return true;
}

bool appendValue(QByteArray &out, const QVariant &value)
{
    // The type decides, not isNull(): a null QString still has the string type and is written as
    // "", not as null.
    switch (value.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::Nullptr:
        out += "null";
        return true;
    case QMetaType::Bool:
        out += value.toBool() ? "true" : "false";
        return true;
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Short:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
        out += QByteArray::number(value.toLongLong());
        return true;
    // Kept apart from the signed types, since a value above the signed 64-bit maximum would not
    // survive toLongLong().
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        out += QByteArray::number(value.toULongLong());
        return true;
    // A float is widened first, and the shortest form is that of the double: 0.1f comes out as
    // 0.10000000149011612.
    case QMetaType::Float:
    case QMetaType::Double:
        return appendDouble(out, value.toDouble());
    case QMetaType::QString:
        appendQuoted(out, value.toString());
        return true;
    case QMetaType::QByteArray:
        appendQuoted(out, QString::fromUtf8(value.toByteArray()));
        return true;
    case QMetaType::QVariantList:
        return appendArray(out, value.toList());
    case QMetaType::QStringList:
        return appendArray(out, value.toStringList());
    case QMetaType::QByteArrayList:
        return appendArray(out, value.value<QByteArrayList>());
    case QMetaType::QVariantMap:
        return appendObject(out, value.toMap());
    case QMetaType::QVariantHash:
        return appendObject(out, sortedByKey(value.toHash()));
    // Fails the whole document rather than leaving a gap in it.
    default:
        return false;
    }
}

} // namespace

QByteArray write(const QVariant &value)
{
    QByteArray out("");
    if (!appendValue(out, value))
        return QByteArray();
    return out;
}

QByteArray quote(const QString &text)
{
    QByteArray out;
    appendQuoted(out, text);
    return out;
}

} // namespace JsonWriter
