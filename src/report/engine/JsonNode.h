/*
 * Wraps one QJsonObject of a report definition with typed readers that check each key's kind and
 * range, raising MalformedDefinition with the file and a dotted path such as items[2].font on any
 * mismatch. child() and list() build nested nodes whose path extends this one's, so errors deep in
 * the tree still name where they arose. A missing optional child yields an empty node, whose
 * readers all return their fallbacks.
 */
#pragma once

#include "EngineError.h"

#include <QColor>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cmath>
#include <initializer_list>
#include <utility>
#include <vector>

namespace engine
{

// Reads one JSON object of the definition, naming its path in every error.
class JsonNode
{
public:
    JsonNode(const QString &file, QJsonObject object, QString path)
        : m_file(file), m_object(std::move(object)), m_path(std::move(path))
    {
    }

    [[noreturn]] void fail(const QString &what) const
    {
        // The root node has an empty path, reported as (raiz); raise never returns, so callers may
        // treat fail as the end of their path.
        raise(MalformedDefinition,
              QStringLiteral("A definição de relatório '%1' está malformada em %2: %3.")
                  .arg(QDir::toNativeSeparators(m_file),
                       m_path.isEmpty() ? QStringLiteral("(raiz)") : m_path, what));
    }

    // Rejects any key of the object not in `keys`, naming the first unknown one met in QJsonObject
    // order.
    void allowOnly(std::initializer_list<const char *> keys) const
    {
        QSet<QString> allowed;
        for (const char *key : keys)
            allowed.insert(QString::fromLatin1(key));
        for (auto it = m_object.begin(); it != m_object.end(); ++it) {
            if (!allowed.contains(it.key()))
                fail(QStringLiteral("a chave '%1' não é conhecida").arg(it.key()));
        }
    }

    bool has(const char *key) const { return m_object.contains(QLatin1String(key)); }

    QJsonValue value(const char *key) const { return m_object.value(QLatin1String(key)); }

    QString string(const char *key, const QString &fallback = QString(),
                   bool required = false) const
    {
        const QJsonValue v = value(key);
        // Absent keys give the fallback unless required; a present key of the wrong JSON type
        // always fails rather than falling back.
        if (v.isUndefined()) {
            if (required)
                fail(QStringLiteral("falta a chave obrigatória '%1'").arg(QLatin1String(key)));
            return fallback;
        }
        if (!v.isString())
            fail(QStringLiteral("a chave '%1' deve ser um texto").arg(QLatin1String(key)));
        return v.toString();
    }

    QString requiredString(const char *key) const
    {
        // Blank or whitespace-only text fails too, beyond a missing key.
        const QString s = string(key, QString(), true);
        if (s.trimmed().isEmpty())
            fail(QStringLiteral("a chave '%1' não pode ser vazia").arg(QLatin1String(key)));
        return s;
    }

    double number(const char *key, double fallback, bool required = false) const
    {
        const QJsonValue v = value(key);
        if (v.isUndefined()) {
            if (required)
                fail(QStringLiteral("falta a chave obrigatória '%1'").arg(QLatin1String(key)));
            return fallback;
        }
        // JSON has one number kind, so whole and fractional numbers both pass here; integer() and
        // twips() narrow it.
        if (!v.isDouble())
            fail(QStringLiteral("a chave '%1' deve ser um número").arg(QLatin1String(key)));
        return v.toDouble();
    }

    // Every whole-number key goes through here: a fraction, or a value a later check could
    // not even hold, is refused with the key's path instead of being converted blindly.
    int integer(const char *key, int fallback, bool required = false) const
    {
        constexpr double kLimit = 1000000000;
        const double d = number(key, fallback, required);
        // Written negated so that any value outside the range, NaN included, fails: 2.5 fails as a
        // fraction and 2e9 as out of range, while 1000000000 itself passes.
        if (!(d >= -kLimit && d <= kLimit) || d != std::floor(d))
            fail(QStringLiteral("a chave '%1' deve ser um número inteiro").arg(QLatin1String(key)));
        return static_cast<int>(d);
    }

    int twips(const char *key, int fallback, bool required = false) const
    {
        // Twips may be fractional: the cast truncates, so 12.9 becomes 12; only the 0 to 1000000
        // range is checked.
        const double d = number(key, fallback, required);
        if (d < 0 || d > 1000000)
            fail(QStringLiteral("a chave '%1' deve ser um número de twips entre 0 e 1000000")
                     .arg(QLatin1String(key)));
        return static_cast<int>(d);
    }

    bool boolean(const char *key, bool fallback) const
    {
        const QJsonValue v = value(key);
        if (v.isUndefined())
            return fallback;
        if (!v.isBool())
            fail(QStringLiteral("a chave '%1' deve ser true ou false").arg(QLatin1String(key)));
        return v.toBool();
    }

    QColor color(const char *key, const QColor &fallback) const
    {
        // string() already fails on a non-text value; an empty or missing text gives the fallback.
        const QString text = string(key);
        if (text.isEmpty())
            return fallback;
        const QColor c = QColor::fromString(text);
        if (!c.isValid())
            fail(QStringLiteral("a cor '%1' da chave '%2' não é válida (use #rrggbb)")
                     .arg(text, QLatin1String(key)));
        return c;
    }

    JsonNode child(const char *key, bool required = false) const
    {
        const QJsonValue v = value(key);
        // The child's path appends its key after a dot, or is the key alone at the root; a missing
        // optional child becomes an empty node, so its readers return fallbacks and its lists are
        // empty.
        const QString path =
            m_path.isEmpty() ? QLatin1String(key) : m_path + u'.' + QLatin1String(key);
        if (v.isUndefined()) {
            if (required)
                fail(QStringLiteral("falta a chave obrigatória '%1'").arg(QLatin1String(key)));
            return JsonNode(m_file, {}, path);
        }
        if (!v.isObject())
            fail(QStringLiteral("a chave '%1' deve ser um objeto { }").arg(QLatin1String(key)));
        return JsonNode(m_file, v.toObject(), path);
    }

    std::vector<JsonNode> list(const char *key, bool required = false) const
    {
        const QJsonValue v = value(key);
        std::vector<JsonNode> nodes;
        if (v.isUndefined()) {
            if (required)
                fail(QStringLiteral("falta a chave obrigatória '%1'").arg(QLatin1String(key)));
            return nodes;
        }
        if (!v.isArray())
            fail(QStringLiteral("a chave '%1' deve ser uma lista [ ]").arg(QLatin1String(key)));
        const QJsonArray array = v.toArray();
        const QString base =
            m_path.isEmpty() ? QLatin1String(key) : m_path + u'.' + QLatin1String(key);
        for (qsizetype i = 0; i < array.size(); ++i) {
            // Each item's path carries its index, for example columns[0], so a non-object item
            // fails under that path rather than the list's.
            const QString path = QStringLiteral("%1[%2]").arg(base).arg(i);
            if (!array.at(i).isObject())
                JsonNode(m_file, {}, path).fail(QStringLiteral("cada item deve ser um objeto { }"));
            nodes.emplace_back(m_file, array.at(i).toObject(), path);
        }
        return nodes;
    }

    template <typename T>
    T choice(const char *key, std::initializer_list<std::pair<const char *, T>> options, T fallback,
             bool required = false) const
    {
        // A missing required key fails inside string(), and an empty required text falls through
        // to the match and fails as invalid; an optional empty or missing key gives the fallback.
        const QString text = string(key, QString(), required);
        if (text.isEmpty() && !required)
            return fallback;
        QStringList names;
        for (const auto &[name, option] : options) {
            if (text == QLatin1String(name))
                return option;
            names.append(QLatin1String(name));
        }
        // Matching is exact and case-sensitive; the error lists every allowed name in the order
        // given.
        fail(QStringLiteral("o valor '%1' da chave '%2' não é válido (use %3)")
                 .arg(text, QLatin1String(key), names.join(QStringLiteral(", "))));
    }

    const QString &path() const { return m_path; }

private:
    QString m_file;
    QJsonObject m_object;
    QString m_path;
};

} // namespace engine
