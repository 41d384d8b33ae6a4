/*
 * Wraps the platform open, save and folder-browse dialogs in an object that keeps a folder, a file
 * name, a filter list and the names from a multiple selection. Callers set filters, folder, name
 * and options, then call `MostrarDialogo` with 0 (open), 1 (save) or 2 (folder). On success the
 * chosen folder and name are written back into the same fields, which `Diretorio`, `NomeArquivo`,
 * `CaminhoCompleto` and `Arquivos` then return. The platform calls fill fixed-size, NUL-padded
 * buffers, which `RetirarNulos` cuts at their first NUL. The folder is kept with a trailing
 * separator, so folder plus name is the full path.
 */
#include "CDialogosComuns.h"

#include "modDialogosComuns.h"

#include "errors/modErros.h"
#include "platform/CommonDialogs.h"
#include "platform/EventPump.h"
#include "platform/FileSystem.h"
#include "platform/MessageBox.h"

using namespace Qt::StringLiterals;

namespace
{

const QString kModulo = u"CDialogosComuns"_s;
constexpr QChar kNul = u'\0';
constexpr qsizetype kBufferSimples = 260;
constexpr qsizetype kBufferMultiplo = 4096;
constexpr qsizetype kBufferTitulo = 260;

// Writes `text` over the start of `buffer`, which keeps its length.
void escreverSobre(QString &buffer, const QString &text)
{
    // Longer text is cut to the buffer's length, so the buffer size given as `nMaxFile` stays
    // true.
    const qsizetype count = std::min(text.size(), buffer.size());
    buffer.replace(0, count, text.left(count));
}

} // namespace

bool CDialogosComuns::MostrarDialogo(std::int32_t TipoDialogo)
{
    return modErros::PassOn(kModulo, u"MostrarDialogo()"_s, [&] {
        switch (TipoDialogo) {
        case 0:
        case 1: return MostrarDialogoAbrirSalvar(TipoDialogo);
        case 2: return MostrarDialogoProcurarPasta();
        // Any other type shows no dialog.
        default: return false;
        }
    });
}

void CDialogosComuns::AdicionarFiltro(const QString &Descricao, const QString &Filtro,
                                      bool ManterAnteriores, bool FiltroPadrao)
{
    modErros::PassOn(kModulo, u"AdicionarFiltro()"_s, [&] {
        if (ManterAnteriores) {
            // One slot is added after the existing entries; without keeping them, the list
            // restarts at one slot and the default filter returns to 0.
            m_descricoesFiltro.resize(m_quantidadeFiltros + 1);
            m_padroesFiltro.resize(m_quantidadeFiltros + 1);
        } else {
            m_quantidadeFiltros = 0;
            m_filtroPadrao = 0;
            m_descricoesFiltro = QStringList(1);
            m_padroesFiltro = QStringList(1);
        }
        m_descricoesFiltro[m_quantidadeFiltros] = Descricao;
        m_padroesFiltro[m_quantidadeFiltros] = Filtro;
        ++m_quantidadeFiltros;
        // The default index is 1-based: a default added as the second filter gives 2, and 0 means
        // none was marked.
        if (FiltroPadrao)
            m_filtroPadrao = m_quantidadeFiltros;
    });
}

QString CDialogosComuns::CaminhoCompleto() const
{
    return m_diretorio + m_nomeArquivo;
}

void CDialogosComuns::setCaminhoCompleto(const QString &Arquivo)
{
    modErros::PassOn(kModulo, u"CaminhoCompleto"_s, [&] {
        // Example: "C:\a\b.txt" gives folder "C:\a\" and name "b.txt". With no separator, p is 0,
        // so the folder is empty and the whole text is the name.
        const qsizetype p = Arquivo.lastIndexOf(platform::pathSeparator()) + 1;
        m_diretorio = Arquivo.left(p);
        m_nomeArquivo = Arquivo.mid(p);
    });
}

QString CDialogosComuns::Diretorio() const
{
    return m_diretorio;
}

void CDialogosComuns::setDiretorio(const QString &Diretorio)
{
    // An empty folder becomes the separator alone.
    m_diretorio = Diretorio.endsWith(platform::pathSeparator())
                      ? Diretorio
                      : Diretorio + platform::pathSeparator();
}

QString CDialogosComuns::NomeArquivo() const
{
    return m_nomeArquivo;
}

void CDialogosComuns::setNomeArquivo(const QString &Nome)
{
    m_nomeArquivo = Nome;
}

bool CDialogosComuns::PermitirArquivosMultiplos() const
{
    return m_arquivosMultiplos;
}

void CDialogosComuns::setPermitirArquivosMultiplos(bool NewValue)
{
    m_arquivosMultiplos = NewValue;
}

QStringList CDialogosComuns::Arquivos() const
{
    return m_arquivos;
}

bool CDialogosComuns::MostrarDialogoAbrirSalvar(std::int32_t TipoDialogo)
{
    return modErros::PassOn(kModulo, u"MostrarDialogoAbrirSalvar()"_s, [&] {
        const bool abrir = TipoDialogo == 0;
        m_arquivos.clear();

        platform::OPENFILENAME ofn;
        ofn.lStructSize = platform::OPENFILENAME_SIZE_VERSION_400;
        ofn.hwndOwner = hWndOwner;
        for (int i = 0; i < m_quantidadeFiltros; ++i)
            ofn.lpstrFilter += m_descricoesFiltro[i] + kNul + m_padroesFiltro[i] + kNul;
        ofn.nFilterIndex = std::uint32_t(m_filtroPadrao);

        ofn.Flags = platform::OFN_HIDEREADONLY | platform::OFN_NOCHANGEDIR;
        if (abrir) {
            ofn.Flags |= platform::OFN_FILEMUSTEXIST;
            if (m_arquivosMultiplos)
                ofn.Flags |= platform::OFN_ALLOWMULTISELECT | platform::OFN_EXPLORER;
        } else {
            // A save dialog always takes a single file, and the flag stays cleared in the object
            // afterwards.
            m_arquivosMultiplos = false;
            ofn.Flags |= platform::OFN_OVERWRITEPROMPT;
        }
        ofn.lpstrTitle = !TituloJanela.isEmpty() ? TituloJanela : abrir ? u"Abrir"_s : u"Salvar"_s;

        if (m_arquivosMultiplos) {
            ofn.lpstrFile = QString(kBufferMultiplo - 1, u' ') + kNul;
            ofn.nMaxFile = kBufferMultiplo;
        } else {
            ofn.lpstrFile = QString(kBufferSimples, kNul);
            ofn.nMaxFile = kBufferSimples;
        }
        // The initial name goes in with a NUL after it, so the dialog reads the name alone from
        // the padded buffer.
        escreverSobre(ofn.lpstrFile, m_nomeArquivo + kNul);
        ofn.lpstrFileTitle = QString(kBufferTitulo, kNul);
        ofn.nMaxFileTitle = kBufferTitulo;
        ofn.lpstrInitialDir = m_diretorio;

        const bool confirmado =
            abrir ? platform::GetOpenFileNameA(ofn) : platform::GetSaveFileNameA(ofn);
        platform::DoEvents();

        if (!confirmado) {
            const std::uint32_t codigo = platform::CommDlgExtendedError();
            // Code 0 means the dialog was closed without a fault, as by cancelling, so it returns
            // false without a message.
            if (codigo != 0)
                platform::MsgBox(u"Houve uma falha no diálogo.\r\nO número do erro é: 0x"_s +
                                     QString::number(codigo, 16).toUpper(),
                                 platform::MsgIcon::Exclamation, u"CDialogosComuns"_s);
            return false;
        }

        // The file title buffer holds the chosen name without its folder.
        m_nomeArquivo = RetirarNulos(ofn.lpstrFileTitle);
        // The offset is where the first file name starts in the file buffer; for a single file,
        // everything before it is the folder, separator included.
        const qsizetype n = ofn.nFileOffset;
        if (!m_arquivosMultiplos) {
            m_diretorio = ofn.lpstrFile.left(n);
            return true;
        }
        // The folder ends in a NUL where its separator would be; a root folder keeps the
        // separator it already has.
        m_diretorio = ofn.lpstrFile.left(n - 1);
        if (!m_diretorio.endsWith(platform::pathSeparator()))
            m_diretorio += platform::pathSeparator();
        qsizetype s = n; // 0-based: the first character after the folder's NUL
        for (;;) {
            const qsizetype nul = ofn.lpstrFile.indexOf(kNul, s);
            // Example: "C:\dir", NUL, "a.txt", NUL, "b.txt", NUL, NUL gives n = 7 and the names
            // "a.txt" and "b.txt". The empty entry between the last two NULs ends the list.
            if (nul < 0 || nul == s)
                break;
            m_arquivos.append(ofn.lpstrFile.mid(s, nul - s));
            s = nul + 1;
        }
        return true;
    });
}

bool CDialogosComuns::MostrarDialogoProcurarPasta()
{
    return modErros::PassOn(kModulo, u"MostrarDialogoProcurarPasta()"_s, [&] {
        platform::BROWSEINFO info;
        info.hwndOwner = hWndOwner;
        info.lpszTitle = TituloJanela.isEmpty() ? u"Selecione a pasta desejada."_s : TituloJanela;
        info.ulFlags = platform::BIF_RETURNONLYFSDIRS | platform::BIF_STATUSTEXT;
        info.lpfn = &modDialogosComuns::ProcurarPastaCallback;
        // The object's address is carried as an integer in `lParam`, next to the callback.
        info.lParam = reinterpret_cast<std::intptr_t>(this);

        platform::ItemIdList *item = platform::SHBrowseForFolderA(info);
        // A null item means no folder was chosen; the stored folder is left unchanged.
        if (!item)
            return false;
        m_diretorio = QString(kBufferSimples, kNul);
        platform::SHGetPathFromIDListA(item, m_diretorio);
        // The item is freed through the shell allocator only after its path has been read into the
        // buffer.
        platform::SHGetMalloc()->Free(item);
        m_diretorio = RetirarNulos(m_diretorio);
        if (!m_diretorio.endsWith(platform::pathSeparator()))
            m_diretorio += platform::pathSeparator();
        return true;
    });
}

QString CDialogosComuns::RetirarNulos(const QString &texto)
{
    return modErros::PassOn(kModulo, u"RetirarNulos()"_s, [&] {
        const qsizetype nul = texto.indexOf(kNul);
        // Text without a NUL comes back unchanged.
        return nul < 0 ? texto : texto.left(nul);
    });
}
