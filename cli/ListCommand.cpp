#include "Commands.h"

#include "Catalogue.h"
#include "FrameMath.h"

namespace cli {

std::string runList(std::ostream& out)
{
    const auto offsets = rom::catalogueOffsets();
    for (std::size_t i = 0; i < offsets.size(); ++i) {
        out << i << '\t' << rom::addressLabelText(offsets[i]) << '\t' << rom::kCatalogueLabels[i] << '\n';
    }
    return {};
}

}  // namespace cli
