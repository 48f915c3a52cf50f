#include <QRegularExpression>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <memory>

#include "tzrule.h"

Q_DECLARE_METATYPE(tzrule_record_t)

namespace {

const char *const kZoneInfo = "/usr/share/zoneinfo";
const QList<int> kYears = {2028, 2030, 2037};

/*
 * A record written as "north year | kind month week day time change offset | ...", kinds as
 * letters, so that a table row reads like the record it expects.
 */
tzrule_record_t rec(const char *fields)
{
    const QList<QByteArray> parts = QByteArray(fields).replace('|', ' ').simplified().split(' ');
    Q_ASSERT(parts.size() == 16);
    int32_t v[16];
    for (int i = 0; i < 16; i++) {
        const QByteArray &p = parts[i];
        v[i] = (p == "M" || p == "J" || p == "D") ? p[0] : p.toInt();
    }
    tzrule_record_t r;
    r.north = v[0];
    r.year = v[1];
    for (int k = 0; k < 2; k++) {
        const int32_t *f = v + 2 + 7 * k;
        r.rule[k] = {f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
    }
    return r;
}

QByteArray show(const tzrule_record_t &r)
{
    QByteArray out = QByteArray::number(r.north) + ' ' + QByteArray::number(r.year);
    for (const tzrule_rule_t &x : r.rule) {
        out += " | " + QByteArray(1, char(x.kind));
        for (int32_t f : {x.month, x.week, x.day, x.time, x.change, x.offset})
            out += ' ' + QByteArray::number(f);
    }
    return out;
}

tzrule_record_t parse(const QByteArray &text, int *rc = nullptr)
{
    tzrule_record_t r;
    int got = tzrule_parse_into(text.constData(), size_t(text.size()), &r);
    if (rc)
        *rc = got;
    return r;
}

struct OracleYear
{
    int isdst = -1;
    long long gmtoff = 0;
    struct Change
    {
        long long at;
        int isdst;
        long long gmtoff;
    };
    QList<Change> changes;
};

// Every distinct rule footer of the TZif (version 2 or later) files of the installed tzdata.
QSet<QByteArray> zoneFooters()
{
    QSet<QByteArray> footers;
    QDirIterator it(QString::fromLatin1(kZoneInfo), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String("/right/")))
            continue; // leap-second variants carry an empty footer
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = f.readAll();
        if (data.size() < 6 || !data.startsWith("TZif") || data[4] < '2' || !data.endsWith('\n'))
            continue;
        const qsizetype start = data.lastIndexOf('\n', data.size() - 2) + 1;
        const QByteArray footer = data.mid(start, data.size() - 1 - start);
        if (!footer.isEmpty())
            footers.insert(footer);
    }
    return footers;
}

// Asks the C library, in a child process, how it reads each text in each year.
QHash<QByteArray, QHash<int, OracleYear>> oracle(const QList<QByteArray> &texts)
{
    QHash<QByteArray, QHash<int, OracleYear>> out;
    QProcess p;
    QStringList args;
    for (int y : kYears)
        args << QString::number(y);
    p.start(QStringLiteral(ORVALON_TZ_ORACLE), args);
    if (!p.waitForStarted(10000))
        return out;
    for (const QByteArray &t : texts)
        p.write(t + '\n');
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return out;
    const QList<QByteArray> lines = p.readAllStandardOutput().split('\n');
    qsizetype ends = 0;
    OracleYear *cur = nullptr;
    for (const QByteArray &line : lines) {
        const QList<QByteArray> w = line.split(' ');
        const qsizetype textIndex = ends / kYears.size();
        if (w[0] == "Y" && w.size() == 4 && textIndex < texts.size()) {
            cur = &out[texts[textIndex]][w[1].toInt()];
            cur->isdst = w[2].toInt();
            cur->gmtoff = w[3].toLongLong();
        } else if (w[0] == "T" && w.size() == 4 && cur) {
            cur->changes.append({w[1].toLongLong(), w[2].toInt(), w[3].toLongLong()});
        } else if (w[0] == "E" && cur) {
            cur = nullptr;
            ends++;
        }
    }
    return out;
}

// Forms the installed data has had, kept here so the comparison keeps them across updates.
// The rule texts of the sweep (zone footers and hand rules) that the record cannot hold whole,
// so the parser refuses them and the sweep skips them: none today. A parser that refuses any
// other text fails the sweep instead of skipping it.
const QList<QByteArray> kRulesTheRecordCannotHold = {};

const QList<QByteArray> kHandRules = {
    "EST5EDT",                                      // no dates: the built-in US rules
    "EST5EDT,J60,J300",                             // Julian days
    "EST5EDT,59,299",                               // zero-based days
    "EST5EDT4,M3.2.0/2:30:15,M11.1.0/-1:30",        // explicit DST offset, signed h:m:s
    "EST5EDT,M3.5.0,M11.5.0",                       // week 5 is the last
    "<-02>2<-01>,M3.5.0/-1,M10.5.0/0",              // negative rule time
    "<-04>4<-03>,M9.1.6/24,M4.1.6/24",              // 24 h, southern order
    "IST-2IDT,M3.4.4/26,M10.5.0",                   // beyond 24 h
    "EET-2EEST,M3.4.4/50,M10.4.4/50",               // far beyond 24 h
    "NST3:30NDT,M3.2.0,M11.1.0",                    // offset with minutes
    "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45", // quoted names, minutes everywhere
    "IST-1GMT0,M10.5.0,M3.5.0/1",                   // negative daylight saving
    "<+00>0<+02>-2,M3.5.0/1,M10.5.0/3",             // two-hour daylight saving
    "<+1030>-10:30<+11>-11,M10.1.0,M4.1.0",         // half-hour daylight saving
    "AEST-10AEDT,M10.1.0,M4.1.0/3",                 // southern hemisphere
    "UTC0",
};

} // namespace

class TestTzRule : public QObject
{
    Q_OBJECT
private slots:
    // Any warning the test did not declare with ignoreMessage fails it.
    void init() { QTest::failOnWarning(QRegularExpression(QStringLiteral(".*"))); }
    void parse_data();
    void parse();
    void boundedInput();
    void encode();
    void staticRecord();
    void computeRange();
    void matchesCLibrary();
};

void TestTzRule::parse_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<tzrule_record_t>("expected");
    QTest::addColumn<bool>("whole");

    const tzrule_record_t def = rec("1 0 | J 0 0 0 0 0 0 | J 0 0 0 0 0 0");
    const tzrule_record_t cet = rec("1 0 | M 3 5 0 7200 0 -3600 | M 10 5 0 10800 0 -7200");
    QTest::newRow("empty") << QByteArray() << def << false;
    QTest::newRow("cet") << QByteArray("CET-1CEST,M3.5.0,M10.5.0/3") << cet << true;
    QTest::newRow("colon-skipped") << QByteArray(":CET-1CEST,M3.5.0,M10.5.0/3") << cet << true;
    QTest::newRow("default-dates")
        << QByteArray("EST5EDT") << rec("1 0 | M 3 2 0 7200 0 18000 | M 11 1 0 7200 0 14400")
        << true;
    QTest::newRow("second-date-default")
        << QByteArray("EST5EDT,M3.5.0") << rec("1 0 | M 3 5 0 7200 0 18000 | M 11 1 0 7200 0 14400")
        << true;
    QTest::newRow("quoted-no-dst")
        << QByteArray("<-03>3") << rec("1 0 | J 0 0 0 0 0 10800 | J 0 0 0 0 0 10800") << true;
    QTest::newRow("utc0") << QByteArray("UTC0") << def << true;
    QTest::newRow("bad-month-stops") << QByteArray("CET-1CEST,M13.5.0,M10.5.0")
                                     << rec("1 0 | J 0 0 0 0 0 -3600 | J 0 0 0 0 0 -7200") << false;
    QTest::newRow("bad-second-rule-keeps-first")
        << QByteArray("CET-1CEST,M3.5.0,M10.6.0")
        << rec("1 0 | M 3 5 0 7200 0 -3600 | J 0 0 0 0 0 -7200") << false;
    QTest::newRow("incomplete-m-stops")
        << QByteArray("CET-1CEST,M3.5") << rec("1 0 | J 0 0 0 0 0 -3600 | J 0 0 0 0 0 -7200")
        << false;
    QTest::newRow("plain-name-2") << QByteArray("AB1")
                                  << rec("1 0 | J 0 0 0 0 0 3600 | J 0 0 0 0 0 3600") << true;
    QTest::newRow("quoted-name-2") << QByteArray("<AB>1") << def << false;
    QTest::newRow("quoted-name-10")
        << QByteArray("<ABCDEFGHIJ>1") << rec("1 0 | J 0 0 0 0 0 3600 | J 0 0 0 0 0 3600") << true;
    QTest::newRow("quoted-name-11") << QByteArray("<ABCDEFGHIJK>1") << def << false;
    QTest::newRow("quoted-bad-char") << QByteArray("<A_B>1") << def << false;
    QTest::newRow("quoted-unterminated") << QByteArray("<ABC") << def << false;
    QTest::newRow("plain-name-11") << QByteArray("ABCDEFGHIJK1") << def << false;
    QTest::newRow("no-offset") << QByteArray("CET") << def << false;
    QTest::newRow("signed-hms") << QByteArray("EST5EDT4,M3.2.0/2:30:15,M11.1.0/-1:30")
                                << rec("1 0 | M 3 2 0 9015 0 18000 | M 11 1 0 -5400 0 14400")
                                << true;
    QTest::newRow("slash-without-hours")
        << QByteArray("EST5EDT,M3.2.0/,M11.1.0/-")
        << rec("1 0 | M 3 2 0 7200 0 18000 | M 11 1 0 -7200 0 14400") << true;
    QTest::newRow("julian") << QByteArray("EST5EDT,J60,J300")
                            << rec("1 0 | J 0 0 60 7200 0 18000 | J 0 0 300 7200 0 14400") << true;
    QTest::newRow("zero-based") << QByteArray("EST5EDT,59,299")
                                << rec("1 0 | D 0 0 59 7200 0 18000 | D 0 0 299 7200 0 14400")
                                << true;
    QTest::newRow("explicit-dst-offset")
        << QByteArray("<+00>0<+02>-2,M3.5.0/1,M10.5.0/3")
        << rec("1 0 | M 3 5 0 3600 0 0 | M 10 5 0 10800 0 -7200") << true;
    // A second sign or a blank inside a number used to be read as part of it: "CET--1"
    // gave an offset of -235926000 s.
    QTest::newRow("double-sign") << QByteArray("CET--1") << def << false;
    QTest::newRow("blank-before-hours") << QByteArray("CET- 1") << def << false;
    QTest::newRow("signed-month") << QByteArray("CET-1CEST,M+3.5.0,M10.5.0/3")
                                  << rec("1 0 | J 0 0 0 0 0 -3600 | J 0 0 0 0 0 -7200") << false;
    QTest::newRow("blank-in-date") << QByteArray("CET-1CEST,M3. 5.0,M10.5.0/3")
                                   << rec("1 0 | J 0 0 0 0 0 -3600 | J 0 0 0 0 0 -7200") << false;
    // Huge numbers must neither wrap nor overflow the 32-bit fields.
    QTest::newRow("huge-numbers-saturate")
        << QByteArray("X99999999999:99999999:9999999Y,J99999999/-99999999999,M3.2.0")
        << rec("1 0 | J 0 0 65535 -235926000 0 239923635 | M 3 2 0 7200 0 239920035") << true;
}

// Guards against a parse that drifts from the rule text's meaning on any of its forms.
void TestTzRule::parse()
{
    QFETCH(QByteArray, text);
    QFETCH(tzrule_record_t, expected);
    QFETCH(bool, whole);
    int rc = 0;
    const tzrule_record_t got = ::parse(text, &rc);
    QCOMPARE(show(got), show(expected));
    QCOMPARE(rc == 0, whole);
}

// Guards against reading past the byte count (the text comes from the network, unterminated).
void TestTzRule::boundedInput()
{
    const QByteArray full = "<+1245>-12:45<+1345>,M9.5.0/2:45,M4.1.0/3:45";
    for (qsizetype n = 0; n <= full.size(); n++) {
        // An exact-size heap copy without a terminator: the sanitizers see any over-read.
        std::unique_ptr<char[]> exact(new char[size_t(qMax<qsizetype>(n, 1))]);
        memcpy(exact.get(), full.constData(), size_t(n));
        tzrule_record_t bounded;
        tzrule_parse_into(exact.get(), size_t(n), &bounded);
        const QByteArray terminated = full.left(n);
        const tzrule_record_t *viaString = tzrule_from_string(terminated.constData());
        QCOMPARE(show(bounded), show(*viaString));
    }
    // A NUL ends the text even when the byte count goes on.
    const QByteArray withNul("EST5\0EDT", 8);
    QCOMPARE(show(::parse(withNul)), show(::parse("EST5")));
}

// Guards against a wrong field order or byte order in the record sent to the station.
void TestTzRule::encode()
{
    const tzrule_record_t r = ::parse("CET-1CEST,M3.5.0,M10.5.0/3");
    uint8_t buf[TZRULE_RECORD_SIZE];
    QCOMPARE(tzrule_encode(&r, buf, sizeof buf), int(TZRULE_RECORD_SIZE));
    // north, year | kind, month, week, day, time, change, offset (twice)
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buf), sizeof buf).toHex(' '),
             QByteArray("01 00 00 00 00 00 00 00 "
                        "4d 00 00 00 03 00 00 00 05 00 00 00 00 00 00 00 20 1c 00 00 "
                        "00 00 00 00 f0 f1 ff ff "
                        "4d 00 00 00 0a 00 00 00 05 00 00 00 00 00 00 00 30 2a 00 00 "
                        "00 00 00 00 e0 e3 ff ff"));
    QCOMPARE(tzrule_encode(&r, buf, sizeof buf - 1), -1);
}

// Guards against a static record that keeps fields of the previous text.
void TestTzRule::staticRecord()
{
    QVERIFY(tzrule_from_string(nullptr) != nullptr);
    QVERIFY(tzrule_is_default());
    tzrule_parse("CET-1CEST,M3.5.0,M10.5.0/3");
    QVERIFY(!tzrule_is_default());
    const tzrule_record_t *r = tzrule_from_string("<-03>3");
    QCOMPARE(show(*r), show(rec("1 0 | J 0 0 0 0 0 10800 | J 0 0 0 0 0 10800")));
    tzrule_from_string("CET-1CEST,M3.5.0,M10.5.0/3");
    QCOMPARE(show(*tzrule_from_string(nullptr)), show(rec("1 0 | J 0 0 0 0 0 0 | J 0 0 0 0 0 0")));
    QVERIFY(tzrule_is_default());
}

// Guards against change times computed for years the 32-bit fields cannot hold.
void TestTzRule::computeRange()
{
    tzrule_record_t r = ::parse("CET-1CEST,M3.5.0,M10.5.0/3");
    const tzrule_record_t before = r;
    QCOMPARE(tzrule_compute_changes_into(&r, 1969), -1);
    QCOMPARE(tzrule_compute_changes_into(&r, 2038), -1);
    QCOMPARE(show(r), show(before));
    tzrule_record_t none = ::parse("UTC0");
    QCOMPARE(tzrule_compute_changes_into(&none, 2030), -1);
    QCOMPARE(tzrule_compute_changes_into(&r, 1970), 0);
    QCOMPARE(r.year, 1970);
    QCOMPARE(r.rule[0].change, 7520400); // 1970-03-29 01:00 UTC
}

// Guards against offsets or change instants that differ from the C library's reading of the
// same rule (sign conventions, southern order, times beyond a day, default DST offset).
void TestTzRule::matchesCLibrary()
{
    const QSet<QByteArray> footers = zoneFooters();
    QVERIFY2(footers.size() >= 50, "tzdata is not installed");
    QSet<QByteArray> all = footers;
    all.unite(QSet<QByteArray>(kHandRules.begin(), kHandRules.end()));
    QList<QByteArray> texts(all.begin(), all.end());
    std::sort(texts.begin(), texts.end());
    const auto seen = oracle(texts);
    QCOMPARE(seen.size(), texts.size());

    QList<QByteArray> skipped;
    int compared = 0;
    for (const QByteArray &text : texts) {
        int rc = 0;
        const tzrule_record_t r = ::parse(text, &rc);
        if (rc != 0) {
            skipped << text; // the record holds only part of this text
            continue;
        }
        compared++;
        QCOMPARE(r.north, 1);
        QCOMPARE(r.year, 0);
        const bool dst = memcmp(&r.rule[0], &r.rule[1], sizeof r.rule[0]) != 0;
        for (int year : kYears) {
            const OracleYear &o = seen[text][year];
            const QByteArray where = text + " in " + QByteArray::number(year);
            if (!dst) {
                QVERIFY2(o.changes.isEmpty(), where.constData());
                QCOMPARE(o.isdst, 0);
                QCOMPARE(o.gmtoff, -qint64(r.rule[0].offset));
                continue;
            }
            // The record's changes that fall into this UTC year, in order.
            struct Event
            {
                long long at;
                int which;
            };
            const long long from =
                QDateTime(QDate(year, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
            const long long to =
                QDateTime(QDate(year + 1, 1, 1), QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
            QList<Event> events;
            for (int y = year - 1; y <= year + 1; y++) {
                tzrule_record_t c = r;
                if (tzrule_compute_changes_into(&c, y) != 0)
                    continue; // only the year after 2037, beyond the 32-bit fields
                QCOMPARE(c.year, y);
                for (int k = 0; k < 2; k++) {
                    if (c.rule[k].change >= from && c.rule[k].change < to)
                        events.append({c.rule[k].change, k});
                }
            }
            std::sort(events.begin(), events.end(),
                      [](const Event &a, const Event &b) { return a.at < b.at; });
            QVERIFY2(!events.isEmpty(), where.constData());
            QCOMPARE(o.changes.size(), events.size());
            // Rule 1 starts daylight time (the daylight offset then holds), rule 2 ends it.
            const int first = events[0].which;
            QCOMPARE(o.isdst, first);
            QCOMPARE(o.gmtoff, -qint64(r.rule[first].offset));
            for (qsizetype i = 0; i < events.size(); i++) {
                const int k = events[i].which;
                QVERIFY2(o.changes[i].at == events[i].at,
                         (where + " change " + QByteArray::number(i) + ": record " +
                          QByteArray::number(events[i].at) + ", C library " +
                          QByteArray::number(o.changes[i].at))
                             .constData());
                QCOMPARE(o.changes[i].isdst, k == 0 ? 1 : 0);
                QCOMPARE(o.changes[i].gmtoff, -qint64(r.rule[k == 0 ? 1 : 0].offset));
            }
        }
    }
    QCOMPARE(skipped, kRulesTheRecordCannotHold);
    qInfo("compared %d rule texts (%lld from %s) in %lld years; skipped %lld the record cannot "
          "hold whole: %s",
          compared, qlonglong(footers.size()), kZoneInfo, qlonglong(kYears.size()),
          qlonglong(skipped.size()), skipped.join(", ").constData());
}

QTEST_GUILESS_MAIN(TestTzRule)
#include "tst_tzrule.moc"
