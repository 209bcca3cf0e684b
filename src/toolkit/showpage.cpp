// The record form: one page of labels and values from the record image.

#include "toolkit/showpage.h"

#include <string>

#include "base/control.h"
#include "base/run_errors.h"
#include "console/screen.h"
#include "toolkit/clrarea.h"
#include "toolkit/datestr.h"
#include "toolkit/numform.h"

namespace toolkit {
namespace {

// The value of one field as the form shows it; empty for types that show no value.
std::string value_text(const state::FieldSpec& field, const state::FieldValue& value) {
  switch (field.type) {
    case state::kTypeText:
    case state::kTypeName: return value.raw;
    case state::kTypeDate:
    case state::kTypeStamp: {
      const std::string text = DATESTR(value.raw);
      return text == "00/00/00" ? "MO/DY/YR" : text;
    }
    case state::kTypeInteger: return NUMFORM(field.picture, value.integer);
    case state::kTypeMoney:
    case state::kTypeDecimal:
    case state::kTypeComputed:
    case state::kTypeWhole: return NUMFORM(field.picture, value.real);
    default: return {};
  }
}

}  // namespace

// Clears the work area and shows the fields of one form page with their labels.
void SHOWPAGE(state::SharedState& st, int file, int page, int label_attr, int value_attr) {
  if (file < 0 || file >= state::kFileCount || page < 0 || page >= state::kMaxPages) {
    throw base::RuntimeError{base::kErrSubscriptOutOfRange};
  }
  const state::FileSpec& spec = st.specs[file];
  const auto& layout = spec.pages[page];
  const int count = layout[0].field;
  if (count < 0 || count >= state::kMaxPositions)
    throw base::RuntimeError{base::kErrSubscriptOutOfRange};
  for (int k = 1; k <= count; ++k) {
    if (layout[k].field < 0 || layout[k].field >= state::kMaxFields) {
      throw base::RuntimeError{base::kErrSubscriptOutOfRange};
    }
  }

  CLRAREA(4, 1, 25, 80, 2, page + 1, spec.page_count, label_attr);
  for (int k = 1; k <= count; ++k) {
    const state::ScreenPos& item = layout[k];
    const state::FieldSpec& field = spec.fields[item.field];
    console::SCRWRITE(field.label, item.row, item.col, label_attr);
    console::SCRWRITE(value_text(field, st.image[file][item.field]), item.row,
                      item.col + static_cast<int>(field.label.size()), value_attr);
  }
}

}  // namespace toolkit
