#pragma once

#include "core/model/DataSourceBinding.h"
#include "data/DataTable.h"

#include "support/PrivateMariaDb.h"

#include <gtest/gtest.h>

#include <string>

namespace TarelBarcode::Data::Testing {

// The test server with one database of clients and a user that may only read it.
class MariaDbTest : public ::testing::Test {
protected:
    static constexpr const char* Password = "S3cr;{e}t=x";

    void SetUp() override
    {
        std::string whyNot;
        server_ = TarelBarcode::Testing::PrivateMariaDb::Instance(&whyNot);
        ASSERT_NE(server_, nullptr) << "the MariaDB server could not start: " << whyNot;
        static bool loaded = false;
        if (!loaded) {
            std::string output;
            ASSERT_TRUE(server_->Run(R"(
CREATE DATABASE tarel CHARACTER SET utf8mb4;
CREATE DATABASE otra;
CREATE TABLE tarel.clientes (id INT PRIMARY KEY, nombre VARCHAR(40), precio DECIMAL(10,2), alta DATETIME,
  dia DATE, activo BIT(1), nota VARCHAR(40), foto VARBINARY(4), peso DOUBLE);
INSERT INTO tarel.clientes VALUES
  (1, 'Ana', 12.50, '2024-03-01 00:00:00', '2024-03-01', b'1', '5% menos', x'01AB', 0.1),
  (2, 'Luis', 8.00, '2024-03-01 14:05:00', NULL, b'0', '50 menos', NULL, 2.5),
  (3, 'Marta', 30.00, NULL, NULL, b'1', 'a_b', NULL, NULL),
  (4, 'Mario', 0.10, NULL, NULL, b'0', 'axb', NULL, NULL),
  (5, 'Café', 10.00, NULL, NULL, b'1', NULL, NULL, NULL);
CREATE TABLE tarel.numeros (n INT);
INSERT INTO tarel.numeros WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 150) SELECT n FROM s;
CREATE VIEW tarel.caros AS SELECT * FROM tarel.clientes WHERE precio > 10;
CREATE TABLE otra.cosas (x INT);
CREATE TABLE tarel.registro (x INT);
CREATE FUNCTION tarel.anota() RETURNS INT MODIFIES SQL DATA BEGIN INSERT INTO tarel.registro VALUES (1); RETURN 1; END;
CREATE USER 'lector'@'127.0.0.1' IDENTIFIED BY 'S3cr;{e}t=x';
GRANT SELECT, EXECUTE ON tarel.* TO 'lector'@'127.0.0.1';
GRANT SELECT ON otra.* TO 'lector'@'127.0.0.1';
GRANT INSERT ON tarel.registro TO 'lector'@'127.0.0.1';
)",
                                     &output))
                << output;
            loaded = true;
        }
    }

    Core::DataConnection Connection(const char* database = "tarel") const
    {
        Core::DataConnection c;
        c.Server = QStringLiteral("127.0.0.1");
        c.Port = server_->Port();
        if (database) c.Database = QString::fromUtf8(database);
        c.User = QStringLiteral("lector");
        return c;
    }

    TarelBarcode::Testing::PrivateMariaDb* server_ = nullptr;
};

}  // namespace TarelBarcode::Data::Testing
