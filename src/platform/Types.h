#pragma once
// Small value types of the platform layer: rectangles with exclusive right
// and bottom edges (for the geometry code, where they keep off-by-ones away),
// and sets of enumerated values.

#include <cstdint>
#include <initializer_list>
#include <type_traits>

#include <QPoint>
#include <QRect>

// Right and Bottom lie just outside the rectangle (unlike QRect).
struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  friend bool operator==(const Rect&, const Rect&) = default;
  int32_t width() const { return right - left; }
  int32_t height() const { return bottom - top; }
  bool isEmpty() const { return right <= left || bottom <= top; }
  bool contains(const QPoint& p) const { return p.x() >= left && p.x() < right && p.y() >= top && p.y() < bottom; }
  QRect toQRect() const { return QRect(left, top, right - left, bottom - top); }
  static Rect fromQRect(const QRect& r) { return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }
};

// A set of enumerated values whose ordinals are the bit numbers.
template <typename E>
class Set {
  static_assert(std::is_enum_v<E>);

 public:
  using Bits = uint32_t;

  constexpr Set() = default;
  constexpr Set(std::initializer_list<E> values) {
    for (E v : values) m_bits |= bit(v);
  }
  static constexpr Set fromBits(Bits b) {
    Set s;
    s.m_bits = b;
    return s;
  }

  constexpr bool contains(E v) const { return (m_bits & bit(v)) != 0; }
  constexpr Set& include(E v) {
    m_bits |= bit(v);
    return *this;
  }
  constexpr Set& exclude(E v) {
    m_bits &= ~bit(v);
    return *this;
  }
  constexpr Set& set(E v, bool on) { return on ? include(v) : exclude(v); }
  constexpr bool empty() const { return m_bits == 0; }
  constexpr Bits toBits() const { return m_bits; }

  constexpr Set operator+(Set o) const { return fromBits(m_bits | o.m_bits); }
  constexpr Set operator-(Set o) const { return fromBits(m_bits & ~o.m_bits); }
  constexpr Set operator*(Set o) const { return fromBits(m_bits & o.m_bits); }
  friend constexpr bool operator==(Set a, Set b) { return a.m_bits == b.m_bits; }

 private:
  static constexpr Bits bit(E v) { return Bits(1) << static_cast<unsigned>(v); }
  Bits m_bits = 0;
};
