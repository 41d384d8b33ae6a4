#include "Componentes.h"

#include "errors/modErros.h"

namespace componentes {

namespace {
FolhaFactory g_folha;
FerramentasFactory g_ferramentas;

template <typename T>
std::unique_ptr<T> created(std::unique_ptr<T> instance)
{
    if (!instance)
        modErros::RaiseOwn(modErros::CannotCreateComponent);
    return instance;
}
} // namespace

std::unique_ptr<IZVFolha> criarZVFolha()
{
    return created(g_folha ? g_folha() : nullptr);
}

std::unique_ptr<IZVFerramentas> criarZVFerramentas()
{
    return created(g_ferramentas ? g_ferramentas() : nullptr);
}

void definirFabricas(FolhaFactory folha, FerramentasFactory ferramentas)
{
    g_folha = std::move(folha);
    g_ferramentas = std::move(ferramentas);
}

ScopedFolhaFactory::ScopedFolhaFactory(FolhaFactory factory) : m_previous(std::move(g_folha))
{
    g_folha = std::move(factory);
}

ScopedFolhaFactory::~ScopedFolhaFactory()
{
    g_folha = std::move(m_previous);
}

ScopedFerramentasFactory::ScopedFerramentasFactory(FerramentasFactory factory)
    : m_previous(std::move(g_ferramentas))
{
    g_ferramentas = std::move(factory);
}

ScopedFerramentasFactory::~ScopedFerramentasFactory()
{
    g_ferramentas = std::move(m_previous);
}

} // namespace componentes
