#pragma once

#include <QString>

#include <cstdint>
#include <utility>

// The text-report component as the main window uses it: set the report file and the
// title, then Exibir opens a window with the report's pages in the page viewer.
// One instance per report; the window lives on after the instance is released.
class ZVFolha
{
public:
    ZVFolha() = default;
    virtual ~ZVFolha() = default;
    ZVFolha(const ZVFolha &) = delete;
    ZVFolha &operator=(const ZVFolha &) = delete;

    QString ArquivoRelatorio() const { return m_arquivoRelatorio; }
    virtual void setArquivoRelatorio(QString arquivo) { m_arquivoRelatorio = std::move(arquivo); }
    QString Titulo() const { return m_titulo; }
    virtual void setTitulo(QString titulo) { m_titulo = std::move(titulo); }

    // Opens a top-level window titled Titulo over the pages of ArquivoRelatorio and returns
    // once it is shown (the window is modeless and closes itself). Both numbers are
    // reserved: any value is accepted, neither is read nor changed. A file that is missing,
    // unreadable or not a text report raises an error with the source "ZVFolha" and opens
    // no window.
    virtual void Exibir(std::int32_t &reservado1, std::int16_t &reservado2);

private:
    QString m_arquivoRelatorio;
    QString m_titulo;
};
