#pragma once

#include "core/errors/CError.h"
#include "core/object/P.h"
#include "streams/IURI.h"

namespace ovra {

// An error concerning a URI. The error keeps its own copy of the URI, so later changes
// to the caller's URI do not reach it. "%URI%" in the description becomes the URI's
// native form (a Windows path for a "file" URI), or "<uri unknown>" without a URI.
//
//   throw CURIError(String("cannot read %URI%"), &uri);
//   catch (const CURIError& e) { P<IURI> where = e.getURI(); }
class CURIError : public CError {
public:
  // A null description gives "Unspecified error"; the URI may be null.
  explicit CURIError(const String& description, const IURI* uri = nullptr);
  CURIError(const CURIError& other) = default;

  P<CException> clone() const override;
  // The error's copy of the URI, or null.
  virtual P<IURI> getURI() const;

protected:
  // Keeps a copy of `uri` (null: none) in place of the one the error has.
  void setURI(const IURI* uri);
  // The URI as a Windows path for "file" URIs, its text for other schemes.
  static String nativeForm(const IURI& uri);
  // The URI's own text.
  static String uriText(const IURI& uri);

private:
  P<IURI> uri;
};

}  // namespace ovra
