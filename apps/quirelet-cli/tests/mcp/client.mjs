// Runs `Vellumor-cli mcp` as a child process through the reference MCP client and prints one
// JSON object with what it saw, for the GoogleTest beside it to compare with `Vellumor-cli run`.
// Usage: node client.mjs <Vellumor-cli> <root folder> <pdf name inside it>
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { InitializeResultSchema } from "@modelcontextprotocol/sdk/types.js";

const [cli, root, pdf] = process.argv.slice(2);

async function connect(extra) {
  const transport = new StdioClientTransport({ command: cli, args: ["mcp", "--root", root, ...extra], stderr: "pipe" });
  const client = new Client({ name: "vellumor-test", version: "1.0.0" }, { capabilities: {} });
  await client.connect(transport);
  return client;
}

const report = {};
const client = await connect([]);
report.server = client.getServerVersion();
report.instructions = client.getInstructions();

// The server is stateless about the handshake, so each version can be asked for again.
report.versions = {};
for (const version of ["2025-06-18", "2025-03-26", "2024-11-05", "1999-01-01"]) {
  const answer = await client.request(
    { method: "initialize", params: { protocolVersion: version, capabilities: {}, clientInfo: { name: "t", version: "1" } } },
    InitializeResultSchema,
  );
  report.versions[version] = answer.protocolVersion;
}

report.tools = (await client.listTools()).tools.map((tool) => tool.name);
report.opened = await client.callTool({ name: "doc_open", arguments: { path: pdf } });
report.info = await client.callTool({ name: "doc_info", arguments: { doc: 1 } });
report.text = await client.callTool({ name: "text_extract", arguments: { doc: 1 } });
report.failed = await client.callTool({ name: "doc_info", arguments: { doc: 9 } });
const render = await client.callTool({ name: "page_render", arguments: { doc: 1, page: 1, dpi: 36 } });
report.render_types = render.content.map((item) => item.type);
writeFileSync(join(root, "mcp-render.png"), Buffer.from(render.content[0].data, "base64"));

report.resources = (await client.listResources()).resources.map((resource) => resource.uri);
report.templates = (await client.listResourceTemplates()).resourceTemplates.map((t) => t.uriTemplate);
report.read_info = (await client.readResource({ uri: "quirelet://doc/1/info" })).contents[0];
report.read_text = (await client.readResource({ uri: "quirelet://doc/1/text" })).contents[0];
report.read_page_text = (await client.readResource({ uri: "quirelet://doc/1/page/1/text" })).contents[0];
const image = (await client.readResource({ uri: "quirelet://doc/1/page/1/image?dpi=36" })).contents[0];
report.read_image_mime = image.mimeType;
writeFileSync(join(root, "mcp-resource.png"), Buffer.from(image.blob, "base64"));
try {
  await client.readResource({ uri: "quirelet://doc/1/nothing" });
} catch (error) {
  report.read_error = { code: error.code, message: error.message };
}
await client.close();

const compact = await connect(["--compact"]);
report.compact_tools = (await compact.listTools()).tools.map((tool) => tool.name);
report.search = await compact.callTool({ name: "tool_search", arguments: { name: "doc_info" } });
report.search_listing = await compact.callTool({ name: "tool_search", arguments: { category: "text" } });
await compact.callTool({ name: "doc_open", arguments: { path: pdf } });
report.tool_call = await compact.callTool({ name: "tool_call", arguments: { name: "text_extract", arguments: { doc: 1 } } });
report.tool_call_unknown = await compact.callTool({ name: "tool_call", arguments: { name: "no_such_tool" } });
await compact.close();

process.stdout.write(JSON.stringify(report) + "\n");
