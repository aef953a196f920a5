/*
 * Builds the text of a whole PDF file around one XFA form, with the number of data rows chosen by
 * the caller. The template and the data are separate strings tied together only by element names,
 * so renaming a field in one means renaming it in the other. The file function wraps both as
 * packet streams and leaves the form dictionary, pages and catalog to XfaDocument.
 */
#pragma once
// A dynamic XFA form written in the test: an order form whose rows repeat once per data record,
// with a text field, a check box, a radio group and a reset button, on a placeholder page.
#include <string>

#include "xfa_fixture.hpp"

namespace quirelet::xfa::testing {

// The extra nodes go in as last children of form1, after the reset button, so they must be
// complete elements.
inline std::string order_template(const std::string& extra_nodes = "") {
  // By the stated heights the parts other than rows take 2.2in of the 10in content area. Rows are
  // 0.5in each, so 15 fit (9.7in) and a 16th passes the end (10.2in).
  return "<template xmlns=\"http://www.xfa.org/schema/xfa-template/3.3/\">"
         "<subform name=\"form1\" layout=\"tb\">"
         "<pageSet><pageArea name=\"Page1\"><contentArea x=\"0.5in\" y=\"0.5in\" w=\"7.5in\" h=\"10in\"/>"
         "<medium stock=\"letter\" short=\"8.5in\" long=\"11in\"/></pageArea></pageSet>"
         "<draw name=\"title\" w=\"4in\" h=\"0.4in\"><value><text>Order form</text></value>"
         "<font typeface=\"Helvetica\" size=\"14pt\"/></draw>"
         "<subform name=\"head\" layout=\"tb\" w=\"7in\">"
         "<draw name=\"intro\" w=\"5in\" h=\"0.3in\"><value><text>Please list every item</text></value></draw>"
         "</subform>"
         "<field name=\"customer\" w=\"3in\" h=\"0.3in\"><ui><textEdit/></ui></field>"
         "<subform name=\"row\" layout=\"tb\" w=\"7in\"><occur min=\"1\" max=\"-1\"/>"
         "<field name=\"item\" w=\"3in\" h=\"0.5in\"><ui><textEdit/></ui></field></subform>"
         "<field name=\"agree\" w=\"1in\" h=\"0.3in\"><ui><checkButton/></ui>"
         "<items><integer>1</integer><integer>0</integer></items></field>"
         "<exclGroup name=\"size\" layout=\"tb\">"
         "<field name=\"small\" w=\"1in\" h=\"0.3in\"><ui><checkButton "
         "shape=\"round\"/></ui><items><text>S</text></items></field>"
         "<field name=\"large\" w=\"1in\" h=\"0.3in\"><ui><checkButton "
         "shape=\"round\"/></ui><items><text>L</text></items></field>"
         "</exclGroup>"
         "<field name=\"reset\" w=\"1in\" h=\"0.3in\"><ui><button/></ui>"
         "<caption><value><text>Reset</text></value></caption>"
         "<event activity=\"click\"><script>xfa.host.resetData();</script></event></field>" +
         extra_nodes + "</subform></template>";
}

// Zero rows gives data with no row element at all; 2 gives "Item 1" and "Item 2".
inline std::string order_datasets(int rows) {
  std::string data =
      "<xfa:datasets xmlns:xfa=\"http://www.xfa.org/schema/xfa-data/1.0/\"><xfa:data><form1>"
      "<customer>ACME</customer>";
  for (int i = 1; i <= rows; ++i) data += "<row><item>Item " + std::to_string(i) + "</item></row>";
  // The value 1 is the check box's first item, and L matches the item of the button named large.
  return data + "<agree>1</agree><size>L</size></form1></xfa:data></xfa:datasets>";
}

// The form's file; `acroform_extra` goes into the interactive form dictionary.
inline std::string order_form_file(int rows, const std::string& acroform_extra = "/NeedsRendering true /Fields []",
                                   const std::string& template_text = order_template()) {
  XfaDocument doc;
  // The preamble opens the element that the postamble closes, so the packets are well-formed XML
  // only when joined in array order.
  const std::string pre =
      std::to_string(doc.builder.add_stream("", "<xdp:xdp xmlns:xdp=\"http://ns.adobe.com/xdp/\">")) + " 0 R";
  const std::string tpl = std::to_string(doc.builder.add_stream("", template_text)) + " 0 R";
  const std::string ds = std::to_string(doc.builder.add_stream("", order_datasets(rows))) + " 0 R";
  const std::string post = std::to_string(doc.builder.add_stream("", "</xdp:xdp>")) + " 0 R";
  const std::string xfa =
      "[(preamble) " + pre + " (template) " + tpl + " (datasets) " + ds + " (postamble) " + post + "]";
  // The streams must be added before this call, which writes the dictionary that refers to them.
  return doc.build(xfa, acroform_extra);
}

}  // namespace quirelet::xfa::testing
