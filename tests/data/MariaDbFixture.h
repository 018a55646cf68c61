#pragma once

#include "core/model/DataSourceBinding.h"
#include "core/model/LabelDocument.h"
#include "data/DataService.h"
#include "data/DataTable.h"

#include "DataTestSupport.h"
#include "support/PrivateMariaDb.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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
DELIMITER //
CREATE FUNCTION tarel.anota() RETURNS INT MODIFIES SQL DATA BEGIN INSERT INTO tarel.registro VALUES (1); RETURN 1; END//
DELIMITER ;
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

    // A store whose user may write, call procedures (its own and sys's) and write server files:
    // what keeps a label's read from changing it is the read itself. The reader user can't see it.
    // Its procedures run with their definer's rights, so a user who may only read and call them
    // ("consulta") still deletes through them, in another database too.
    void MakeStore()
    {
        static bool made = false;
        if (made) return;
        std::string output;
        ASSERT_TRUE(server_->Run(R"(
CREATE DATABASE almacen;
CREATE TABLE almacen.articulos (id INT PRIMARY KEY, nombre VARCHAR(20)) ENGINE=InnoDB;
INSERT INTO almacen.articulos VALUES (1, 'tornillo'), (2, 'tuerca'), (3, 'arandela');
CREATE TABLE almacen.notas (id INT) ENGINE=MyISAM;
INSERT INTO almacen.notas VALUES (1);
CREATE SEQUENCE almacen.serie START WITH 1 NOCACHE;
CREATE PROCEDURE almacen.limpia() DELETE FROM almacen.articulos;
CREATE PROCEDURE almacen.limpia_notas() DELETE FROM almacen.notas;
CREATE PROCEDURE almacen.lista() SELECT nombre FROM almacen.articulos ORDER BY id;
CREATE PROCEDURE otra.lista() SELECT 1 AS x;
DELIMITER //
CREATE PROCEDURE almacen.confirma_y_limpia() BEGIN COMMIT; DELETE FROM almacen.articulos; END//
CREATE PROCEDURE almacen.confirma() BEGIN COMMIT; START TRANSACTION READ WRITE; DELETE FROM almacen.articulos WHERE id = 3; COMMIT; END//
CREATE PROCEDURE almacen.avanza() BEGIN COMMIT; START TRANSACTION READ WRITE; SELECT NEXTVAL(almacen.serie); COMMIT; END//
CREATE PROCEDURE almacen.dinamico(texto TEXT) BEGIN COMMIT; START TRANSACTION READ WRITE; SET @texto = texto; PREPARE p FROM @texto; EXECUTE p; DEALLOCATE PREPARE p; COMMIT; END//
DELIMITER ;
CREATE DATABASE ajena;
CREATE TABLE ajena.t (x INT);
INSERT INTO ajena.t VALUES (1);
CREATE USER 'autor'@'127.0.0.1' IDENTIFIED BY 'S3cr;{e}t=x';
GRANT SELECT, INSERT, UPDATE, DELETE, EXECUTE ON almacen.* TO 'autor'@'127.0.0.1';
GRANT EXECUTE ON sys.* TO 'autor'@'127.0.0.1';
GRANT EXECUTE ON otra.* TO 'autor'@'127.0.0.1';
GRANT FILE ON *.* TO 'autor'@'127.0.0.1';
CREATE USER 'consulta'@'127.0.0.1' IDENTIFIED BY 'S3cr;{e}t=x';
GRANT SELECT, EXECUTE ON almacen.* TO 'consulta'@'127.0.0.1';
)",
                                 &output))
            << output;
        made = true;
    }

    // Queries a label might carry against the store, and how each read ends: refused by the check
    // before connecting, or failed by the server inside the read-only transaction. file: a path
    // the server could write.
    struct Attempt {
        QString sql;
        const char* key;
    };
    static std::vector<Attempt> StoreAttempts(const QString& file)
    {
        const QString quoted = QString(file).replace(u'\'', QStringLiteral("''"));
        constexpr const char* Call = "DataSqlStatementRefused";
        return {
            {QStringLiteral("CALL confirma()"), Call},
            {QStringLiteral("/* lote */ call  almacen.`confirma` ;"), Call},
            {QStringLiteral("CALL dinamico('DELETE FROM ajena.t')"), Call},
            {QStringLiteral("CALL dinamico('DELETE FROM almacen.articulos')"), Call},
            {QStringLiteral("CALL avanza()"), Call},
            {QStringLiteral("CALL lista()"), Call},
            {QStringLiteral("CALL limpia()"), Call},
            {QStringLiteral("CALL limpia_notas()"), Call},
            {QStringLiteral("CALL confirma_y_limpia()"), Call},
            {QStringLiteral("SELECT 1; CALL confirma()"), "DataSqlSecondStatement"},
            {QStringLiteral("SET @x = (SELECT COUNT(*) FROM articulos)"), Call},
            {QStringLiteral("DO (SELECT COUNT(*) FROM articulos)"), Call},
            {QStringLiteral("HANDLER articulos OPEN"), Call},
            {QStringLiteral("CALL sys.execute_prepared_stmt('DELETE FROM almacen.articulos')"), "DataSqlNotSelect"},
            {QStringLiteral("CALL execute_prepared_stmt('UPDATE almacen.articulos SET nombre = ''x''')"),
             "DataSqlNotSelect"},
            {QStringLiteral("CALL `sys`.`ps_truncate_all_tables`(FALSE)"), Call},
            {QStringLiteral("CALL mysql.limpia()"), Call},
            {QStringLiteral("CALL otra.almacen.limpia()"), Call},
            {QStringLiteral("CALL otra.lista()"), Call},
            {QStringLiteral("CALL sys.execute_prepared_stmt('SELECT 1 INTO OUTFILE ''%1''')").arg(quoted),
             "DataSqlNotSelect"},
            {QStringLiteral("CALL lista('x INTO OUT\\FILE ''%1''')").arg(quoted), "DataSqlNotSelect"},
            {QStringLiteral("SELECT 1 INTO OUTFILE '%1'").arg(quoted), "DataSqlNotSelect"},
            {QStringLiteral("SELECT 'x' INTO DUMPFILE '%1'").arg(quoted), "DataSqlNotSelect"},
            {QStringLiteral("SELECT LOAD_FILE(0x2f6574632f686f73746e616d65) AS y"), "DataSqlNotSelect"},
            {QStringLiteral("CALL sys.execute_prepared_stmt('SELECT LOAD_FILE(''/etc/hostname'')')"),
             "DataSqlNotSelect"},
            // Read by a server in ANSI_QUOTES mode, the string in double quotes is a name.
            {QStringLiteral(R"(SELECT 1 AS "\", '\'', LOAD_FILE(0x2f6574632f686f73746e616d65) AS y # " # ')"),
             "DataSqlNotSelect"},
            {QStringLiteral(R"(SELECT 1 AS "\", '\'' INTO OUTFILE '%1' # " # ')").arg(quoted), "DataSqlNotSelect"},
            {QStringLiteral("SELECT NEXTVAL(serie)"), "DataSqlNotSelect"},
            {QStringLiteral("SELECT NEXT VALUE FOR serie"), "DataSqlNotSelect"},
            {QStringLiteral("SELECT SETVAL(serie, 100)"), "DataSqlNotSelect"},
            {QStringLiteral("SELECT nombre FROM articulos FOR UPDATE"), "DataSqlLockingRead"},
            {QStringLiteral("SELECT id, SLEEP(0) FROM articulos LOCK IN SHARE MODE"), "DataSqlLockingRead"},
        };
    }

    // Every attempt a MariaDB read is tried with.
    static std::vector<Attempt> Attempts(const QString& file)
    {
        std::vector<Attempt> all = StoreAttempts(file);
        for (Attempt& a : BlankAttempts()) all.push_back(std::move(a));
        return all;
    }

    // MariaDB opens a "--" comment only before an ASCII blank or control character: before any
    // other blank the rest of the line is code, the blank a name of its own. Refused by the check.
    static std::vector<Attempt> BlankAttempts()
    {
        std::vector<Attempt> attempts;
        for (const char16_t blank : {u'\u00A0', u'\u3000', u'\u0085'}) {
            const QString b(QChar{blank});
            attempts.push_back(
                {QStringLiteral("SELECT 2 --%1, GET_LOCK('tarel', 0) AS k FROM (SELECT 1 AS `%1`) AS t").arg(b),
                 "DataSqlNotSelect"});
            attempts.push_back(
                {QStringLiteral("SELECT id, 2 --%1 AS k FROM articulos, (SELECT 1 AS `%1`) AS t LOCK IN SHARE MODE")
                     .arg(b),
                 "DataSqlLockingRead"});
        }
        return attempts;
    }

    // The read a print of a label bound as the request is makes: its request from the label and
    // the job, loaded by the program's own provider of the kind.
    static DataTableResult Printed(const DataReadRequest& request)
    {
        Core::LabelDocument label;
        label.DataSource = request.Binding;
        return DataService::Load(DataService::Request(label, Core::PrintJob(), request.Password, request.MaxRows), {});
    }

    Core::DataConnection StoreConnection(const char* user = "autor") const
    {
        Core::DataConnection c = Connection("almacen");
        c.User = QString::fromUtf8(user);
        return c;
    }

    // A named lock outlives the read's transaction and holds other sessions back: a read takes
    // none, and what a read through `provider` runs in, the server says, is read-only.
    template <class Provider, class MakeQuery>
    void ExpectNoNamedLockAndReadOnly(Provider& provider, MakeQuery storeQuery)
    {
        MakeStore();
        std::optional<QString> detail;
        EXPECT_EQ(KeyOf([&] { Printed(storeQuery(QStringLiteral("SELECT GET_LOCK('etiqueta', 0) AS x"))); }, &detail),
                  "DataSqlNotSelect")
            << detail.value_or(QString()).toStdString();
        std::string free;
        server_->Run("SELECT IS_FREE_LOCK('etiqueta');", &free);
        EXPECT_EQ(free, "1\n") << "another session can take the lock";
        EXPECT_EQ(provider.Read(storeQuery(QStringLiteral("SELECT @@tx_read_only AS ro")), {}).Rows,
                  (QList<QStringList>{Row({"1"})}));
    }

    // Rows of the store's tables and the other database's, and the sequence's next value: what no
    // read may change.
    std::string StoreState() const
    {
        std::string out;
        server_->Run("SELECT (SELECT GROUP_CONCAT(nombre ORDER BY id) FROM almacen.articulos), (SELECT COUNT(*) FROM "
                     "almacen.notas), (SELECT next_not_cached_value FROM almacen.serie), (SELECT COUNT(*) FROM "
                     "ajena.t);",
                     &out);
        return out;
    }

    // The server's sql_mode for new connections, given back when the test ends.
    class GlobalSqlMode {
    public:
        GlobalSqlMode(TarelBarcode::Testing::PrivateMariaDb* server, const std::string& mode) : server_(server)
        {
            server_->Run("SELECT @@GLOBAL.sql_mode;", &old_);
            while (!old_.empty() && (old_.back() == '\n' || old_.back() == '\r')) old_.pop_back();
            server_->Run("SET GLOBAL sql_mode = '" + mode + "';");
        }
        ~GlobalSqlMode() { server_->Run("SET GLOBAL sql_mode = '" + old_ + "';"); }

    private:
        TarelBarcode::Testing::PrivateMariaDb* server_;
        std::string old_;
    };

    TarelBarcode::Testing::PrivateMariaDb* server_ = nullptr;
};

}  // namespace TarelBarcode::Data::Testing
