/*
 * PrintTo overloads that gtest uses to print values, so a failed assertion shows a QString quoted,
 * a list in parentheses, a URL as text and a QVariant as its type name and value.
 */
#pragma once
// Readable Qt values in test failure messages.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <ostream>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '(' << l.join(QStringLiteral(", ")).toStdString() << ')';
}
inline void PrintTo(const QUrl &u, std::ostream *os) { *os << u.toString().toStdString(); }
inline void PrintTo(const QVariant &v, std::ostream *os)
{
    *os << v.typeName() << '(' << v.toString().toStdString() << ')';
}
