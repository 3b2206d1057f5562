#pragma once

// A translator filled in the test itself, installed for the lifetime of the
// object: the catalogue's words can be checked without a compiled .qm file.

#include <QCoreApplication>
#include <QString>
#include <QTranslator>
#include <map>
#include <string>
#include <utility>

namespace PhotoUtilTest {

class ScopedMapTranslator : public QTranslator
{
public:
    // (context, source text) -> translation
    using Table = std::map<std::pair<std::string, std::string>, QString>;

    explicit ScopedMapTranslator(Table table) : m_table(std::move(table)) { QCoreApplication::installTranslator(this); }
    ~ScopedMapTranslator() override { QCoreApplication::removeTranslator(this); }

    bool isEmpty() const override { return m_table.empty(); }

    QString translate(const char* context, const char* sourceText, const char* disambiguation, int n) const override
    {
        // The catalogue never passes a disambiguation or a plural count.
        if (disambiguation || n != -1 || !context || !sourceText) {
            return QString();
        }
        const auto found = m_table.find({context, sourceText});
        return found != m_table.end() ? found->second : QString();
    }

private:
    Table m_table;
};

} // namespace PhotoUtilTest
