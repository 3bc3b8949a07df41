/*
 * Splits sort keys into runs of digits and runs of other characters and compares them run by run,
 * so that "Unit 9" comes before "Unit 10". SortKey builds the string to compare, CompareKeys
 * decides the natural order from the two token lists, and LiveRowLess breaks the ties CompareKeys
 * leaves. The functions change no shared state, so the same arguments give the same answer.
 */
#include "mainwindow/GLListSort.h"

#include <QStringView>
#include <vector>

namespace GLListSort {
namespace {

bool isDigit(QChar c)
{
    // QChar::isDigit would also accept digits of other scripts, whose zeros compareNumbers does
    // not strip.
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

struct Token {
    qsizetype start = 0;
    qsizetype length = 0;
    bool number = false;
};

std::vector<Token> tokens(const QString &key)
{
    std::vector<Token> list;
    qsizetype i = 0;
    while (i < key.size()) {
        const bool digits = isDigit(key.at(i));
        qsizetype j = i + 1;
        // Runs are maximal, so neighbouring tokens alternate in kind: "AB12c" gives {0, 2, text},
        // {2, 2, number} and {4, 1, text}. An empty key gives no tokens.
        while (j < key.size() && isDigit(key.at(j)) == digits)
            ++j;
        list.push_back({i, j - i, digits});
        i = j;
    }
    return list;
}

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Two digit runs by value: without their leading zeros, the shorter is the smaller; equally
// long ones compare digit by digit.
int compareNumbers(QStringView a, QStringView b)
{
    // "007" and "7" both become "7" and tie; a run of zeros becomes empty, so "000" ties with "0".
    while (!a.isEmpty() && a.front() == QLatin1Char('0'))
        a = a.mid(1);
    while (!b.isEmpty() && b.front() == QLatin1Char('0'))
        b = b.mid(1);
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    return sign(a.compare(b));
}

} // namespace

QString SortKey(const QString &name, const QString &modelNumber, bool simulated, qint64 sortOrder)
{
    const QString key = sortOrder == 1 ? modelNumber : name;
    return simulated ? kSimulatedPrefix + key : key;
}

int CompareKeys(const QString &key1, const QString &key2)
{
    if (key1.compare(key2, Qt::CaseInsensitive) == 0)
        return 0;
    const std::vector<Token> tokens1 = tokens(key1);
    const std::vector<Token> tokens2 = tokens(key2);
    const size_t common = std::min(tokens1.size(), tokens2.size());
    for (size_t i = 0; i < common; ++i) {
        const Token &t1 = tokens1[i];
        const Token &t2 = tokens2[i];
        const QStringView v1 = QStringView(key1).mid(t1.start, t1.length);
        const QStringView v2 = QStringView(key2).mid(t2.start, t2.length);
        if (t1.number && t2.number) {
            if (const int c = compareNumbers(v1, v2))
                return c;
            continue;
        }
        if (!t1.number && !t2.number) {
            if (v1.compare(v2, Qt::CaseInsensitive) == 0)
                continue;
            // The rest of both keys from here on: the tokens before are equal, so this is the
            // whole-key comparison, except that leading zeros earlier cannot decide it.
            return sign(QStringView(key1).mid(t1.start).compare(QStringView(key2).mid(t2.start),
                                                                Qt::CaseInsensitive));
        }
        // Because kinds alternate within a key, two keys can differ in kind only at their first
        // token: "2 Lamp" goes before "Lamp 2".
        return t1.number ? -1 : 1;
    }
    // "Unit" has one token and "Unit2" has two, so "Unit" comes first.
    if (tokens1.size() != tokens2.size())
        return tokens1.size() < tokens2.size() ? -1 : 1;
    return 0;
}

bool LiveRowLess(const QString &key1, const QString &id1, const QString &key2, const QString &id2)
{
    if (const int c = CompareKeys(key1, key2))
        return c < 0;
    // Separates keys that tie naturally, such as "unit 7" and "unit 07" or "Unit" and "unit".
    if (const int c = key1.compare(key2))
        return c < 0;
    return id1.compare(id2, Qt::CaseInsensitive) < 0;
}

} // namespace GLListSort
