/*
 * Opens the report and shows a new window over it; only an allocation failure is caught here and
 * raised as error 7, so any other exception from open passes through and no window is made.
 */
#include "ZVFolha.h"

#include "FolhaError.h"
#include "TextReportSource.h"
#include "TextReportWindow.h"

#include <new>

void ZVFolha::Exibir(std::int32_t &reservado1, std::int16_t &reservado2)
{
    Q_UNUSED(reservado1)
    Q_UNUSED(reservado2)
    try {
        auto source = folha::TextReportSource::open(m_arquivoRelatorio);
        auto *window = new folha::TextReportWindow(std::move(source), m_titulo);
        window->show();
    } catch (const std::bad_alloc &) {
        folha::raise(7, QStringLiteral("Memória insuficiente para exibir o relatório."));
    }
}
