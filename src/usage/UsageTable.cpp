#include "usage/UsageTable.h"

#include "platform/TimeValue.h"
#include "usage/TuningRecordWalk.h"

#include <QLocale>
#include <QTimeZone>

#include <cmath>
#include <vector>

namespace UsageTable {

namespace {

constexpr size_t nameField = 3;
constexpr size_t addressField = 5;
constexpr size_t startField = 7;
constexpr size_t endField = 8;

bool passesFilter(const TuningRecordWalk::Fields &fields, const Query &query)
{
    switch (query.matchMode) {
    case 0:
        return fields[addressField].indexOf(query.filter) >= 0;
    case 1:
        return fields[nameField].indexOf(query.filter) >= 0;
    default:
        return true;
    }
}

} // namespace

namespace {

// Gathers the adds of the records in range that pass the filter, and hands
// them to the totals together, so that the totals can fetch keys ahead. The
// keys are views into the text walked: the adds go before the text does.
class RecordAdder
{
public:
    RecordAdder(const Query &query, UsageTotals &totals)
        : m_query(query)
        , m_totals(totals)
        , m_keyField(query.keyChoice == 0 ? addressField : nameField)
    {
    }

    void addText(QByteArrayView text)
    {
        TuningRecordWalk::walkBackward(text, [this](const TuningRecordWalk::Fields &fields) {
            gather(fields);
            return true;
        });
        m_totals.add(m_adds);
        m_adds.clear();
    }

private:
    void gather(const TuningRecordWalk::Fields &fields)
    {
        const double start = TuningRecordWalk::fieldNumber(fields[startField]) + 1;
        const double end = TuningRecordWalk::fieldNumber(fields[endField]) - 1;
        if (start >= m_query.lower && end <= m_query.upper && passesFilter(fields, m_query))
            m_adds.push_back({fields[m_keyField], qMax(0.0, end - start)});
    }

    const Query &m_query;
    UsageTotals &m_totals;
    size_t m_keyField;
    std::vector<UsageTotals::Add> m_adds;
};

// True when the date format writes the year with two digits ("yy" but not
// "yyyy"); quoted literal text is skipped.
bool hasTwoDigitYear(QStringView format)
{
    bool quoted = false;
    for (qsizetype i = 0; i < format.size();) {
        if (format[i] == u'\'') {
            quoted = !quoted;
            ++i;
            continue;
        }
        qsizetype run = 0;
        while (!quoted && i + run < format.size() && format[i + run] == u'y')
            ++run;
        if (run == 2)
            return true;
        i += qMax<qsizetype>(run, 1);
    }
    return false;
}

// Qt 6.4 reads "yy" as 19yy; a date copied from the Logs tab is recent, so
// take the year in the hundred years that end 20 years after this one.
QDate nearTwoDigitYear(QDate date, int currentYear)
{
    const int latest = currentYear + 20;
    const int twoDigits = date.year() % 100;
    const int year = latest - ((latest - twoDigits) % 100 + 100) % 100;
    return QDate(year, date.month(), date.day());
}

QDate localeDate(const QString &text, const QLocale &locale, QLocale::FormatType type, int currentYear)
{
    const QString format = locale.dateFormat(type);
    const QDate date = locale.toDate(text, format);
    if (date.isValid() && hasTwoDigitYear(format))
        return nearTwoDigitYear(date, currentYear);
    return date;
}

} // namespace

void addRecords(QByteArrayView text, const Query &query, UsageTotals &totals)
{
    RecordAdder(query, totals).addText(text);
}

bool addFile(const QString &path, const Query &query, UsageTotals &totals, qint64 *skippedLines)
{
    RecordAdder adder(query, totals);
    return TuningRecordWalk::walkFilePieces(
        path,
        [&](QByteArrayView piece) {
            adder.addText(piece);
            return true;
        },
        BackwardLineReader::defaultChunkBytes, skippedLines);
}

std::optional<double> parseDate(const QString &typed)
{
    return parseDate(typed, QLocale::system(), QDate::currentDate().year());
}

std::optional<double> parseDate(const QString &typed, const QLocale &locale, int currentYear)
{
    const QString text = typed.trimmed();
    if (text.isEmpty())
        return std::nullopt;
    if (text.size() > 10) { // an ISO date with a time of day
        const QDateTime moment = QDateTime::fromString(text, Qt::ISODate);
        if (moment.isValid())
            return TimeValue::fromDateTime(QDateTime(moment.date(), moment.time(), Qt::UTC));
    }
    QDate date = QDate::fromString(text, Qt::ISODate);
    for (const char *format : {"M/d/yyyy", "d.M.yyyy", "yyyy/M/d"}) {
        if (date.isValid())
            break;
        date = QDate::fromString(text, QLatin1String(format));
    }
    if (!date.isValid())
        date = localeDate(text, locale, QLocale::ShortFormat, currentYear);
    if (!date.isValid())
        date = localeDate(text, locale, QLocale::LongFormat, currentYear);
    if (!date.isValid())
        return std::nullopt;
    return TimeValue::fromDateTime(QDateTime(date, QTime(0, 0), Qt::UTC));
}

double noUpperLimit(const QDateTime &nowUtc)
{
    const QDate today = nowUtc.date();
    const QDate far(4000, today.month(), today.day()); // 4000 is a leap year: every day exists
    return TimeValue::fromDateTime(QDateTime(far, nowUtc.time(), Qt::UTC));
}

QString periodText(double x)
{
    if (x < 60)
        return QString::number(x, 'g', 15) + QLatin1String(" seconds");
    if (x < 3600)
        return QString::number(x / 60, 'f', 2) + QLatin1String(" minutes");
    if (x < 86400)
        return QString::number(x / 3600, 'f', 2) + QLatin1String(" hours");
    return QString::number(x / 24 / 3600, 'f', 2) + QLatin1String(" days");
}

QString usageCell(double total)
{
    const qint64 whole = TextUtil::toInteger(std::round(total));
    return QStringLiteral("%1").arg(whole, 8, 10, QLatin1Char('0')) + QLatin1String(" seconds    ")
           + periodText(total);
}

} // namespace UsageTable
