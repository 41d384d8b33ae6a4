#pragma once

#include "Collection.h"
#include "ReportObject.h"

#include <QColor>
#include <QString>

#include <vector>

namespace engine
{

// A background a section takes where its condition is true.
struct SectionCondition {
    QString when; // formula giving true or false
    QColor background;
};

// One band of a report: its objects and its page options.
class Section final
{
public:
    // In the order the sections stand in a report.
    enum class Area {
        ReportHeader,
        PageHeader,
        GroupHeader,
        Details,
        GroupFooter,
        ReportFooter,
        PageFooter
    };

    Section() : m_objects(QStringLiteral("objetos da seção")) {}

    QString Name() const { return m_name; }
    Collection<ReportObject> &ReportObjects() { return m_objects; }
    const Collection<ReportObject> &ReportObjects() const { return m_objects; }

    int m_id = -1; // from 0 in print order, given by the loader; unique within the report
    Area m_area = Area::Details;
    int m_group = 0; // group number from 1, for group headers and footers
    QString m_name;
    int m_height = 0; // twips
    bool m_suppress = false;
    QString m_suppressWhen; // formula; the section is left out where it is true
    bool m_newPageBefore = false;
    bool m_newPageAfter = false;
    bool m_keepTogether = true;
    QColor m_background;
    std::vector<SectionCondition> m_conditions; // the first that is true gives the background

private:
    Collection<ReportObject> m_objects;
};

} // namespace engine
