/*
 * Keeps the process's single engine application object, and writes a data object's rows to a text
 * file for inspection. GetMotorRelApp creates the application on its first call through a
 * replaceable factory and keeps it until ReleaseMotorRelApp drops it. ScopedApplicationFactory
 * swaps that factory, which only affects applications created afterwards. debug_rel_DumpDados
 * walks the row set from its first row, writing a header and then one fixed-width line per row. It
 * then flushes and checks the file, tells the user and opens the file in the text editor; any
 * failure is captured and shown instead of leaving the function.
 */
#include "modMotorRel.h"

#include "PrinterChoice.h"

#include "report/engine/Application.h"
#include "report/engine/RowSet.h"

#include "errors/modErros.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace modMotorRel
{

namespace
{

const QString kModulo = u"modMotorRel"_s;
constexpr int kLargura = 20;

std::shared_ptr<engine::Application> g_application;

ApplicationFactory &factory()
{
    // A function-local static, so the slot exists before any guard or call uses it; by default it
    // builds an application whose print prompts go to the program's own dialog.
    static ApplicationFactory f = [] {
        auto application = std::make_shared<engine::Application>();
        // The engine has no windows; a print-out that must ask shows our print dialog.
        application->setPrinterPrompt(impressao::perguntar);
        return application;
    };
    // Returned by reference, because ScopedApplicationFactory writes into this same slot.
    return f;
}

QString typeText(short code)
{
    // Turns a field type code into a short tag for the dump header; a code not listed comes out as
    // its number.
    switch (code) {
    case 2: return u"int"_s;
    case 3: return u"lng"_s;
    case 4: return u"sng"_s;
    case 5: return u"dbl"_s;
    case 6: return u"cur"_s;
    case 7: return u"dtm"_s;
    case 8: return u"str"_s;
    case 11: return u"bln"_s;
    case 17: return u"byt"_s;
    default: return QString::number(code);
    }
}

// Writes `text` over `line` from the 1-based position, as far as the line reaches.
void writeOver(QString &line, int position, const QString &text)
{
    const qsizetype start = position - 1;
    // Clipped to the room left. For example, a 45-character line, position 26 and a 25-character
    // text give start 25 and count 20. A position past the end gives a count of zero or less, and
    // nothing is written.
    const qsizetype count = std::min<qsizetype>(text.size(), line.size() - start);
    if (count > 0)
        line.replace(start, count, text.left(count));
}

void writeLine(QFile &file, const QString &line)
{
    // The system's 8-bit code page is UTF-8 here.
    const QByteArray bytes = line.toUtf8() + "\r\n";
    // A short write counts as a failure and raises PathFileAccess.
    if (file.write(bytes) != bytes.size())
        modErros::RaiseOwn(modErros::PathFileAccess);
}

} // namespace

std::shared_ptr<engine::Application> GetMotorRelApp()
{
    return modErros::PassOn(kModulo, u"GetMotorRelApp()"_s, [] {
        if (!g_application) {
            // An empty factory and a factory that returns null both end in CannotCreateComponent.
            std::shared_ptr<engine::Application> created = factory() ? factory()() : nullptr;
            if (!created)
                modErros::RaiseOwn(modErros::CannotCreateComponent);
            // Stored only after creation succeeded, so a failed call leaves nothing behind and the
            // next call tries again.
            g_application = std::move(created);
        }
        return g_application;
    });
}

void ReleaseMotorRelApp()
{
    // The next GetMotorRelApp call creates a new application; other holders of the old shared
    // pointer keep theirs.
    g_application.reset();
}

bool HasMotorRelApp()
{
    return g_application != nullptr;
}

void debug_rel_DumpDados(std::shared_ptr<engine::RowSet> dados, QString &caminho)
{
    QFile file(caminho);
    try {
        if (!dados)
            modErros::RaiseOwn(modErros::ObjectNotSet);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            modErros::RaiseOwn(modErros::PathFileAccess);

        const int n = dados->ColumnCount();
        // Five characters for the row number, then kLargura (20) per column, starting at position
        // j*20+6. With 2 columns the line is 45 wide: column 0 fills 6–25 and column 1 fills
        // 26–45.
        const QString blank(n * kLargura + 5, u' ');
        dados->MoveFirst();
        long long contador = 0;
        while (!dados->EndOfData()) {
            QString line = blank;
            // The header goes out just before the first row, so a row set with no rows leaves the
            // file empty.
            if (contador == 0) {
                for (int j = 0; j < n; ++j) {
                    const QString header = dados->FieldName(j) + u" ("_s +
                                           typeText(dados->FieldType(static_cast<short>(j))) +
                                           u")"_s;
                    // Name and type tag are cut to the column width together, so a long name loses
                    // its tag.
                    writeOver(line, j * kLargura + 6, header.left(kLargura));
                }
                writeLine(file, line);
                line = blank;
            }
            ++contador;
            writeOver(line, 1, QString::number(contador));
            for (int j = 0; j < n; ++j)
                writeOver(line, j * kLargura + 6, dados->FieldValue(j).toString().left(kLargura));
            writeLine(file, line);
            dados->MoveNext();
        }
        dados.reset();
        // Writes are buffered: a full disk shows only when the rest reaches it.
        if (!file.flush())
            modErros::RaiseOwn(modErros::PathFileAccess);
        file.close();
        if (file.error() != QFileDevice::NoError)
            modErros::RaiseOwn(modErros::PathFileAccess);

        platform::MsgBox(u"Dump finished!"_s, platform::MsgIcon::Information);
        // The path goes to the editor as one argument: blanks and shell characters are safe.
        if (!platform::openInTextEditor(caminho))
            modErros::RaiseOwn(modErros::FileNotFound,
                               u"Não foi possível abrir o arquivo no editor de textos."_s);
    } catch (...) {
        // Captured before the file is closed, so MostrarErro can still report it.
        modErros::CaptureCurrentException();
        if (file.isOpen())
            file.close();
        modErros::MostrarErro(kModulo, u"debug_rel_DumpDados()"_s);
    }
}

// Installs f in the slot factory() returns; an application GetMotorRelApp already holds is not
// replaced.
ScopedApplicationFactory::ScopedApplicationFactory(ApplicationFactory f)
    : ScopedValue(factory(), std::move(f))
{
}

} // namespace modMotorRel
