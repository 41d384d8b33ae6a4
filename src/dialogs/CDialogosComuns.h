#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// The open, save and folder dialogs behind one class: set the owner, the title, the filters
// and a path, show a kind of dialog, read the chosen path back.
class CDialogosComuns
{
public:
    std::int32_t hWndOwner = 0;
    QString TituloJanela;

    // 0 open, 1 save, 2 folder; any other kind shows nothing and answers false.
    bool MostrarDialogo(std::int32_t TipoDialogo);
    void AdicionarFiltro(const QString &Descricao, const QString &Filtro,
                         bool ManterAnteriores = true, bool FiltroPadrao = false);

    QString CaminhoCompleto() const;
    void setCaminhoCompleto(const QString &Arquivo);
    QString Diretorio() const;
    void setDiretorio(const QString &Diretorio);
    QString NomeArquivo() const;
    void setNomeArquivo(const QString &Nome);
    bool PermitirArquivosMultiplos() const;
    void setPermitirArquivosMultiplos(bool NewValue);
    // A copy: changes to it do not reach the instance.
    QStringList Arquivos() const;

private:
    bool MostrarDialogoAbrirSalvar(std::int32_t TipoDialogo);
    bool MostrarDialogoProcurarPasta();
    QString RetirarNulos(const QString &texto);

    QString m_diretorio;
    QString m_nomeArquivo;
    QStringList m_arquivos;
    QStringList m_descricoesFiltro;
    QStringList m_padroesFiltro;
    std::int16_t m_quantidadeFiltros = 0;
    std::int32_t m_filtroPadrao = 0;
    bool m_arquivosMultiplos = false;
};
