#pragma once

#include "data/local/local_data_source.h"

// The "users" collection, kept for its place in the object graph; nothing reads or writes it.
class UserDataSource : public LocalDataSource {
public:
    explicit UserDataSource(LocalDatabaseClient& client) : LocalDataSource(client, "users") { }
};
