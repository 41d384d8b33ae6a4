#pragma once

#include "formula/Formula.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace engine
{

class Report;

// A subreport shows the records whose `sub` value equals the main report's `main` value.
// Both are parsed when the report is opened.
struct SubreportLink {
    Formula main; // evaluated for the main report's record
    Formula sub;  // evaluated for each record of the subreport
};

// Settings an object takes where its condition is true; only those it names change.
struct ObjectCondition {
    QString when; // formula giving true or false
    std::optional<QColor> color;
    std::optional<QColor> fill;
    std::optional<bool> bold;
    std::optional<bool> italic;
    std::optional<bool> underline;
    std::optional<QString> format;
};

// One object placed in a section, in twips from the section's top left.
class ReportObject final
{
public:
    // Kinds in the classic numbering.
    enum ObjectKind : int { Field = 1, Text = 2, Line = 3, Box = 4, Subreport = 5, Picture = 6 };
    // What a field object shows.
    enum class FieldSource { Expression, Special, Summary };
    enum class Special {
        None,
        PageNumber,
        TotalPageCount,
        PageNofM,
        PrintDate,
        PrintTime,
        RecordNumber,
        GroupNumber,
        ReportTitle,
        GroupName, // the value of the section's group (the innermost group elsewhere) as text
    };

    int Kind() const { return m_kind; }
    QString Name() const { return m_name; }

    // The subreport's name and the subreport itself (subreport objects only; none otherwise).
    QString SubreportName() const;
    std::shared_ptr<Report> OpenSubreport() const;

    // Definition, filled by the loader.
    int m_id = -1; // from 0 in print order across the report's sections; unique within it
    int m_kind = Text;
    QString m_name;
    QRect m_rect; // twips
    QString m_text;
    FieldSource m_fieldSource = FieldSource::Expression;
    QString m_expression; // formula text of a field object, such as {Vendas.Valor}
    Special m_special = Special::None;
    QString
        m_summaryFunction;  // Sum, Count, Average, Minimum, Maximum, DistinctCount, Median, StdDev
    int m_summaryGroup = 0; // 0 for the whole report
    // A summary the layout computes over a run of records rather than through a formula: a
    // running one, or one whose function formulas do not have. m_expression is then the
    // summarised value.
    bool m_rangeSummary = false;
    bool m_running = false;
    enum class Reset { Never, Group, Page };
    Reset m_reset = Reset::Never;
    int m_resetGroup = 0; // group number from 1, for Reset::Group
    QFont m_font;
    QColor m_color = Qt::black;
    QColor m_fill;
    double m_lineWidth = 0.75; // points
    int m_alignment = 0;
    bool m_canGrow = false; // text wraps and the object grows by whole lines
    int m_maxLines = 0;     // 0: no limit
    QString m_format;
    bool m_suppress = false;
    QString m_suppressWhen; // formula; the object is left out where it is true
    std::vector<ObjectCondition> m_conditions;
    bool m_suppressIfDuplicated = false;
    QImage m_image;
    std::shared_ptr<Report> m_subreport;
    std::vector<SubreportLink> m_links;
};

} // namespace engine
