#pragma once

#include <cstdint>
#include <memory>

#include "core/collections/CSimpleHashTableTemplateBase.h"

namespace ovra {

// How a hash table hashes and compares its keys. This default serves handles to
// strings (String, P<IString>): the string's hash code, and exact equality of whole
// strings. Other key types specialise it.
template <class K>
struct THashKeyTraits {
  static uint32_t hash(const K& key) { return static_cast<uint32_t>(key->hashCode()); }
  static bool equal(const K& a, const K& b) { return a->equals(*b, 0, -1); }
};

// A chained hash table that keeps each key's hash in its node, so that growing never
// asks the keys again and a lookup compares keys only when the hashes match. It has no
// buckets until the first insertion, starts with 10 and grows by the growth factor
// before an insertion would reach the load factor. New nodes go to the head of their
// chain. Nodes are allocated one by one and moved, never copied, when the table grows.
//
//   TSimpleHashTable<String, int> table;
//   table.put(String(L"width"), 640);
//   if (auto* node = table.find(String(L"width"))) use(node->value);
template <class K, class V, class Traits = THashKeyTraits<K>>
class TSimpleHashTable : public CSimpleHashTableTemplateBase {
public:
  struct Node {
    uint32_t hash;
    K key;
    V value;
    Node* next;
  };

  TSimpleHashTable() {}
  TSimpleHashTable(const TSimpleHashTable&) = delete;
  TSimpleHashTable& operator=(const TSimpleHashTable&) = delete;
  ~TSimpleHashTable() override { clear(); }

  static uint32_t hashOf(const K& key) { return Traits::hash(key); }

  // The node of the key, null when absent. `hash` must be hashOf(key).
  Node* find(const K& key, uint32_t hash) const {
    if (bucketCount == 0) return nullptr;
    for (Node* node = buckets[hash % bucketCount]; node; node = node->next) {
      if (node->hash == hash && Traits::equal(node->key, key)) return node;
    }
    return nullptr;
  }
  Node* find(const K& key) const { return find(key, hashOf(key)); }

  // Replaces the value of a present key; otherwise inserts a new node. True when the
  // key was new. `hash` must be hashOf(key). A failed allocation leaves the table as
  // it was.
  bool put(const K& key, uint32_t hash, const V& value) {
    if (Node* node = find(key, hash)) {
      node->value = value;
      return false;
    }
    std::unique_ptr<Node> node(new Node{hash, key, value, nullptr});
    // The product is rounded to a double on purpose: the x87 unit would otherwise
    // compare its wider form, and 10 x 0.8 would lie just above 8.
    volatile double threshold = bucketCount * loadFactor;
    if (threshold <= count + 1.0) rehash();
    Node*& head = buckets[hash % bucketCount];
    node->next = head;
    head = node.release();
    ++count;
    ++changeCount;
    return true;
  }
  bool put(const K& key, const V& value) { return put(key, hashOf(key), value); }

  // Unlinks and destroys the node of the key; false when absent. The buckets stay. The
  // node is out of the table before it is destroyed, as in clear.
  bool remove(const K& key) {
    if (bucketCount == 0) return false;
    const uint32_t hash = hashOf(key);
    for (Node** link = &buckets[hash % bucketCount]; *link; link = &(*link)->next) {
      Node* node = *link;
      if (node->hash == hash && Traits::equal(node->key, key)) {
        *link = node->next;
        --count;
        ++changeCount;
        delete node;
        return true;
      }
    }
    return false;
  }

  // Destroys every node and frees the buckets; the next insertion starts again at 10.
  // The table is empty before the first node goes: a value's destructor may use the
  // table again, and must find neither the nodes being destroyed nor a bucket array
  // that is about to be freed.
  void clear() {
    Node** old = buckets;
    const int oldBucketCount = bucketCount;
    buckets = nullptr;
    bucketCount = 0;
    count = 0;
    ++changeCount;
    for (int i = 0; i < oldBucketCount; ++i) {
      Node* node = old[i];
      while (node) {
        Node* next = node->next;
        delete node;
        node = next;
      }
    }
    delete[] old;
  }

  int getCount() const { return count; }
  int getBucketCount() const { return bucketCount; }
  // One chain head per bucket; null while there are no buckets.
  Node* const* getBuckets() const { return buckets; }
  // Grows with every insertion, removal, clearing and growth, so that a walk over the
  // nodes can tell that the ones it holds may be gone.
  uint32_t getChangeCount() const { return changeCount; }

private:
  void rehash() {
    int newCount = bucketCount == 0 ? 10 : static_cast<int>(bucketCount * growthFactor);
    if (newCount < bucketCount + 1) newCount = bucketCount + 1;
    Node** fresh = new Node*[newCount]();
    for (int i = 0; i < bucketCount; ++i) {
      Node* node = buckets[i];
      while (node) {
        Node* next = node->next;
        Node*& head = fresh[node->hash % newCount];
        node->next = head;
        head = node;
        node = next;
      }
    }
    delete[] buckets;
    buckets = fresh;
    bucketCount = newCount;
    ++changeCount;
  }

  double loadFactor = 0.8;
  double growthFactor = 2.0;
  Node** buckets = nullptr;
  int bucketCount = 0;
  int count = 0;
  uint32_t changeCount = 0;
};

}  // namespace ovra
