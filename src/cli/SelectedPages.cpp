/*
 * Keeps the whole source and the chosen indices that page calls map through.
 */
#include "SelectedPages.h"

SelectedPages::SelectedPages(std::shared_ptr<pages::PageSource> source, QList<int> indices)
    : m_source(std::move(source)), m_indices(std::move(indices))
{
}
