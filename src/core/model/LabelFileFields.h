#pragma once

// Members of every record of the label file, in the order the file writes them.

#include "core/model/JsonLayer.h"
#include "core/model/LabelDocument.h"

namespace TarelBarcode::Core {

template <class V>
void VisitFields(V& v, ValueSource& s)
{
    v("kind", s.Kind);
    v("fixedValue", s.FixedValue);
    v("variableName", s.VariableName);
}

template <class V>
void VisitFields(V& v, FontRef& f)
{
    v("isPrinterFont", f.IsPrinterFont);
    v.Nullable("printerFontId", f.PrinterFontId);
    v("family", f.Family);
    v.Within("sizePoints", f.SizePoints, -FontRef::MaxPoints, FontRef::MaxPoints);
}

template <class V>
void VisitFields(V& v, Margins& m)
{
    v("left", m.Left);
    v("top", m.Top);
    v("right", m.Right);
    v("bottom", m.Bottom);
}

template <class V>
void VisitFields(V& v, LabelGrid& g)
{
    v("columns", g.Columns);
    v("rows", g.Rows);
    v("horizontalGap", g.HorizontalGap);
    v("verticalGap", g.VerticalGap);
    v("startCorner", g.StartCorner);
    v("direction", g.Direction);
    v("fill", g.Fill);
}

template <class V>
void VisitFields(V& v, LabelSetup& s)
{
    v("width", s.Width);
    v("height", s.Height);
    v("margins", s.Margins);
    v("cornerRadiusX", s.CornerRadiusX);
    v("cornerRadiusY", s.CornerRadiusY);
    v("orientation", s.Orientation);
    v("rotated180", s.Rotated180);
    v("media", s.Media);
    v("paperWidth", s.PaperWidth);
    v("paperHeight", s.PaperHeight);
    v("predefinedRoll", s.PredefinedRoll);
    v("grid", s.Grid);
    v("displayUnit", s.DisplayUnit);
}

template <class V>
void VisitFields(V& v, PrinterTarget& p)
{
    v("profileName", p.ProfileName);
    v("languageId", p.LanguageId);
    v("dpi", p.Dpi);
}

template <class V>
void VisitFields(V& v, PrintDefaults& p)
{
    v("speed", p.Speed);
    v("darkness", p.Darkness);
    v("sensing", p.Sensing);
    v("method", p.Method);
}

template <class V>
void VisitFields(V& v, DesignStyle& s)
{
    v("background", s.Background);
    v("showGrid", s.ShowGrid);
    v("gridSpacing", s.GridSpacing);
    v("gridSpacingY", s.GridSpacingY);
    v("gridOffsetX", s.GridOffsetX);
    v("gridOffsetY", s.GridOffsetY);
}

template <class V>
void VisitFields(V& v, FormatStorage& s)
{
    v("enabled", s.Enabled);
    v("memory", s.Memory);
    v("name", s.Name);
}

template <class V>
void VisitFields(V& v, EmbeddedResource& r)
{
    v("id", r.Id);
    v("fileName", r.FileName);
    v("mediaType", r.MediaType);
    v("data", r.Data);
}

// --- RFID ---

template <class V>
void VisitFields(V& v, RfidEpcField& e)
{
    v("enabled", e.Enabled);
    v("format", e.Format);
    v("scheme", e.Scheme);
    v("source", e.Source);
    v("serial", e.Serial);
    v("companyPrefixLength", e.CompanyPrefixLength);
    v("filter", e.Filter);
}

template <class V>
void VisitFields(V& v, RfidUserField& u)
{
    v("enabled", u.Enabled);
    v("format", u.Format);
    v("source", u.Source);
    v("startBlock", u.StartBlock);
}

template <class V>
void VisitFields(V& v, RfidSecurity& s)
{
    v("accessCode", s.AccessCode);
    v("killCode", s.KillCode);
    v("currentAccessCode", s.CurrentAccessCode);
    v("killLock", s.KillLock);
    v("accessLock", s.AccessLock);
    v("epcLock", s.EpcLock);
    v("userLock", s.UserLock);
}

template <class V>
void VisitFields(V& v, RfidPrinterSettings& s)
{
    v("readPower", s.ReadPower);
    v("writePower", s.WritePower);
    v("antenna", s.Antenna);
    v("programPosition", s.ProgramPosition);
    v("tries", s.Tries);
    v("errorHandling", s.ErrorHandling);
}

template <class V>
void VisitFields(V& v, RfidTag& t)
{
    v("enabled", t.Enabled);
    v("tagType", t.TagType);
    v("epc", t.Epc);
    v("user", t.User);
    v("security", t.Security);
    v("settings", t.Settings);
    v.WriteOnly("epcBits", t.EpcBits());
}

// --- data source ---

template <class V>
void VisitFields(V& v, DataConnection& c)
{
    v("filePath", c.FilePath);
    v("delimiter", c.Delimiter);
    v("hasHeader", c.HasHeader);
    v("encoding", c.Encoding);
    v("server", c.Server);
    v("port", c.Port);
    v("database", c.Database);
    v("user", c.User);
    v("integratedSecurity", c.IntegratedSecurity);
    v("trustServerCertificate", c.TrustServerCertificate);
    v("secure", c.Secure);
    v("useOdbcDriver", c.UseOdbcDriver);
    v("dsn", c.Dsn);
    v("options", c.Options);
}

template <class V>
void VisitFields(V& v, DataFilter& f)
{
    v("join", f.Join);
    v("field", f.Field);
    v("operator", f.Operator);
    v("value", f.Value);
}

template <class V>
void VisitFields(V& v, DataSortKey& k)
{
    v("field", k.Field);
    v("descending", k.Descending);
}

template <class V>
void VisitFields(V& v, DataSnapshot& s)
{
    v("takenAt", s.TakenAt);
    v("columns", s.Columns);
    v("rows", s.Rows);
    v("truncated", s.Truncated);
}

template <class V>
void VisitFields(V& v, DataSourceBinding& b)
{
    v("provider", b.Provider);
    v.Nullable("connection", b.Connection);
    v("commandKind", b.CommandKind);
    v("container", b.Container);
    v("table", b.Table);
    v("sql", b.Sql);
    v("fields", b.Fields);
    v("filters", b.Filters);
    v("sort", b.Sort);
    v("snapshot", b.Snapshot);
    v("offlineMode", b.OfflineMode);
    v("copiesMode", b.CopiesMode);
    v("copies", b.Copies);
    v("quantityField", b.QuantityField);
    v.WriteOnly("displayName", b.DisplayName());
}

// Older files: a single sort field and direction, folded into Sort in the order they stand.
inline void ReadLegacySort(const Json& j, DataSourceBinding& b, const std::string& path)
{
    for (const auto& [name, value] : j.items()) {
        if (name == "sortDescending") {
            std::optional<bool> descending;
            FromJson(value, descending, path + ".sortDescending");
            b.ApplyLegacySortDescending(descending);
        } else if (name == "sortField") {
            std::optional<QString> field;
            FromJson(value, field, path + ".sortField");
            b.ApplyLegacySortField(field);
        }
    }
}

inline void VisitFields(JsonReader& r, DataSourceBinding& b)
{
    VisitFields<JsonReader>(r, b);
    ReadLegacySort(r.In(), b, r.Path());
}

// --- variables ---

template <class V>
void VisitFields(V& v, OutputRules& o)
{
    v("prefix", o.Prefix);
    v("suffix", o.Suffix);
    v("padCharacter", o.PadCharacter);
    v("padLeft", o.PadLeft);
    v("format", o.Format);
    v("culture", o.Culture);
    v("decimalSeparator", o.DecimalSeparator);
    v("thousandsSeparator", o.ThousandsSeparator);
    v("currencySymbol", o.CurrencySymbol);
    v("currencySymbolAfter", o.CurrencySymbolAfter);
}

template <class V>
void VisitFields(V& v, InputRules& i)
{
    v("maxLength", i.MaxLength);
    v("fixedLength", i.FixedLength);
    v("allowedCharacters", i.AllowedCharacters);
    v("minimum", i.Minimum);
    v("maximum", i.Maximum);
    v("inputFormat", i.InputFormat);
}

template <class V>
void VisitFields(V& v, LookupRow& r)
{
    v("key", r.Key);
    v("value", r.Value);
}

template <class V>
void VisitFields(V& v, LookupTable& t)
{
    v("name", t.Name);
    v("rows", t.Rows);
}

// --- barcode options ---

template <class V>
void VisitFields(V& v, CheckDigitOptions& c)
{
    v("include", c.Include);
    v("mode", c.Mode);
    v("showInHumanReadable", c.ShowInHumanReadable);
}

template <class V>
void VisitFields(V& v, HumanReadableOptions& h)
{
    v("position", h.Position);
    v("customFont", h.CustomFont);
    v("autoScale", h.AutoScale);
    v("bold", h.Bold);
    v("italic", h.Italic);
}

template <class V>
void VisitFields(V& v, BearerBarOptions& b)
{
    v("mode", b.Mode);
    v("thickness", b.Thickness);
    v("multiplier", b.Multiplier);
    v("showVerticalBars", b.ShowVerticalBars);
}

// The abstract kinds go through "$type"; defined with the serializer.
Json ToJson(const ClonePtr<LabelObject>& object);
void FromJson(const Json& j, ClonePtr<LabelObject>& object, const std::string& path);
Json ToJson(const ClonePtr<Variable>& variable);
void FromJson(const Json& j, ClonePtr<Variable>& variable, const std::string& path);
Json ToJson(const ClonePtr<BarcodeDetails>& details);
void FromJson(const Json& j, ClonePtr<BarcodeDetails>& details, const std::string& path);

template <class V>
void VisitFields(V& v, LabelDocument& d)
{
    v("schemaVersion", d.SchemaVersion);
    v("name", d.Name);
    v("description", d.Description);
    v("author", d.Author);
    v("created", d.Created);
    v("modified", d.Modified);
    v("style", d.Style);
    v("storage", d.Storage);
    v("rfid", d.Rfid);
    v("setup", d.Setup);
    v("printer", d.Printer);
    v("printDefaults", d.PrintDefaults);
    v("dataSource", d.DataSource);
    v("variables", d.Variables);
    v("lookupTables", d.LookupTables);
    v("objects", d.Objects);
    v("resources", d.Resources);
}

}  // namespace TarelBarcode::Core
