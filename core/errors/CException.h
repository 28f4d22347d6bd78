#pragma once

#include <exception>

#include "core/object/CObject.h"
#include "core/object/P.h"
#include "text/String.h"

namespace ovra {

// The base of every exception of the library: a title and a description. Thrown by
// value, caught by reference; clone() keeps one beyond its handler.
//
//   throw CException(String("Error locking global mutex ") + name, String(String::Null()));
//   catch (const CException& e) { log(e.getDescription()); }
class CException : public std::exception, public CObject {
public:
  // Keeps both texts as given; a null text stays null.
  CException(const String& description, const String& title);
  CException(const CException& other);
  ~CException() override;

  // The description as a NUL-terminated text in the C runtime's code page. A description
  // that is such a text already is handed out itself; any other is converted into a
  // buffer of the calling thread, valid until that thread's next conversion.
  const char* what() const noexcept override;
  virtual String getTitle() const;
  virtual String getDescription() const;
  // A copy of exactly this exception's class, count 1, held by the returned pointer.
  virtual P<CException> clone() const;

protected:
  // Derived constructors build their texts after the base has been constructed.
  void setTitle(const String& text);
  void setDescription(const String& text);

private:
  String title;
  String description;
};

}  // namespace ovra
