#pragma once
// JSON text for what the cloud receives from us: the statistics log and the module list.
//
// The server has always been fed one particular spelling of JSON, so the writer produces
// exactly that and nothing else:
//   - arrays as "[ " + elements joined by ", " + " ]" (so an empty array is "[  ]");
//   - objects as "{ " + members joined by ", " + " }" (an empty object is "{  }"), each member
//     the quoted key, " : ", the value, members in ascending order of their keys (QString order,
//     that is UTF-16 code units);
//   - strings quoted; backslash and double quote escaped with a backslash; backspace, form
//     feed, line feed, carriage return and tab as \b \f \n \r \t; every other control
//     character and every UTF-16 code unit outside ASCII as \u and four lower-case hex
//     digits. The text is therefore pure ASCII and holds no line break;
//   - integers (signed and unsigned, any width) in decimal; bool as true / false;
//   - a null or invalid variant (also JSON null read back by QJsonDocument) as null;
//   - floating-point numbers in the shortest form that reads back to the same value.
//
// Values: QVariantList, QStringList, QByteArrayList, QVariantMap, QVariantHash (its keys
// sorted as for a map), QString, QByteArray (decoded as UTF-8; invalid bytes become U+FFFD),
// bool, every integer type, float and double.
//
// Pure functions; any thread.

#include <QByteArray>
#include <QVariant>

namespace JsonWriter {

// The JSON text of value. A null QByteArray when the value cannot be written: a type not
// listed above (at any depth) or a non-finite number.
QByteArray write(const QVariant &value);

// The quoted, escaped JSON string for text.
QByteArray quote(const QString &text);

} // namespace JsonWriter
