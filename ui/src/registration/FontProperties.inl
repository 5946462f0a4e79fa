// The font sub-properties of a class (included by RegisterClasses.h).

#include <memory>
#include <string>
#include <vector>

namespace ui::registration {

namespace detail {
// Keeps the property names alive for the registry's lifetime.
inline const char* Intern(std::string name) {
  static std::vector<std::unique_ptr<std::string>> names;
  names.push_back(std::make_unique<std::string>(std::move(name)));
  return names.back()->c_str();
}
}  // namespace detail

template <typename T, typename FontOf, typename Changed>
void AddFontProperties(components::ClassRegistration<T>& reg, const char* prefix, FontOf font,
                       Changed changed) {
  using components::PropertyValue;
  const std::string p(prefix);
  reg.Property(detail::Intern(p + ".Charset"), [font, changed](T& o, const PropertyValue& v) {
    font(o).Charset = v.AsEnum<TFontCharset>({{"DEFAULT_CHARSET", TFontCharset::DEFAULT_CHARSET}});
    changed(o);
  });
  reg.Property(detail::Intern(p + ".Color"), [font, changed](T& o, const PropertyValue& v) {
    font(o).Color = ColorValue(v);
    changed(o);
  });
  reg.Property(detail::Intern(p + ".Height"), [font, changed](T& o, const PropertyValue& v) {
    font(o).Height = v.AsInteger(-1000, 1000);
    changed(o);
  });
  reg.Property(detail::Intern(p + ".Name"), [font, changed](T& o, const PropertyValue& v) {
    font(o).Name = v.AsString();
    changed(o);
  });
  reg.Property(detail::Intern(p + ".Style"), [font, changed](T& o, const PropertyValue& v) {
    TFont& f = font(o);
    f.Bold = f.Italic = f.Underline = f.StrikeOut = false;
    for (const core::String& style : v.AsSet()) {
      components::PropertyValue member = components::PropertyValue::Identifier(style);
      bool* flag = member.AsEnum<bool*>({{"fsBold", &f.Bold},
                                         {"fsItalic", &f.Italic},
                                         {"fsUnderline", &f.Underline},
                                         {"fsStrikeOut", &f.StrikeOut}});
      *flag = true;
    }
    changed(o);
  });
}

}  // namespace ui::registration
