/*
 * Keeps the two component factories in file-scope variables and creates each component through
 * them, raising CannotCreateComponent when a factory is unset or returns null. definirFabricas
 * replaces both at once; each scoped guard builds a ScopedValue over one of the same variables.
 */
#include "Componentes.h"

#include "errors/modErros.h"

namespace componentes
{

namespace
{
FolhaFactory g_folha;
FerramentasFactory g_ferramentas;

template <typename T> std::unique_ptr<T> created(std::unique_ptr<T> instance)
{
    if (!instance)
        modErros::RaiseOwn(modErros::CannotCreateComponent);
    return instance;
}
} // namespace

std::unique_ptr<IZVFolha> criarZVFolha()
{
    // An empty std::function is tested first, so an unset factory is never called and counts as
    // "cannot create".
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

ScopedFolhaFactory::ScopedFolhaFactory(FolhaFactory factory)
    : ScopedValue(g_folha, std::move(factory))
{
}

ScopedFerramentasFactory::ScopedFerramentasFactory(FerramentasFactory factory)
    : ScopedValue(g_ferramentas, std::move(factory))
{
}

} // namespace componentes
